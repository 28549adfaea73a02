// The analyser's enumerations as a stream holds them: a value outside its
// list is refused with the property's name and leaves the analyser as it was.

#include "common/StreamPatch.h"
#include "spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalyzerSettings, ValuesOutsideTheirListsAreRefused) {
    TSpectrumAnalyzer a;
    a.SetWindow(wtHanning);
    a.SetSpectrumType(spRMS);
    a.Stats().SetAveraging(avLinear);
    // PhaseMode, PhaseUnits, PhaseRange, Integration, LogType, LogSpan,
    // Method, RunningPhase, SpectrumType, Window, Stats.Averaging.
    EXPECT_EQ(ExpectEnumerationsChecked(a), 11);
}

} // namespace
