#include "measure/TestAcquisition.h"

#include "measure/MeasureSession.h"
#include "measure/ModalTest.h"

#include <stdexcept>

int TTestAcquisition::Rate() const {
    return FTest.Setup().SampleRate > 0 ? FTest.Setup().SampleRate : FSession.SamplesPerSec();
}

void TTestAcquisition::Begin() {
    // The hits of a point follow one another without a key press; the
    // operator may still choose manual re-arming afterwards.
    FSession.SetResetMode(rsAuto);
    const int next = FTest.NextToMeasure();
    if (next != 0) {
        SetCurrent(next);
        return;
    }
    // Nothing left to measure: the test's settings, no point to record.
    if (!FTest.Plan().Points().empty())
        FTest.Configure(FSession, FTest.Plan().Points()[0].Node, Rate());
    FCurrent = 0;
}

void TTestAcquisition::SetCurrent(int node) {
    const bool recording = FSession.Recording();
    FTest.Configure(FSession, node, Rate());
    FCurrent = node;
    if (OnCurrentChanged) OnCurrentChanged(node);
    if (recording) FSession.Start();
}

bool TTestAcquisition::MeasuringAgain() const {
    return FCurrent != 0 && FTest.Measured(FCurrent) != nullptr;
}

std::string TTestAcquisition::AllMeasuredMessage() const {
    return "All " + std::to_string(FTest.Plan().Points().size()) +
           " points measured. To measure one again, double-click it in the Points panel (or "
           "choose it and press \"Measure this point\"); its saved FRF stays until the new one "
           "has all its hits.";
}

void TTestAcquisition::PrepareToRecord() {
    if (FCurrent != 0) return;
    const int next = FTest.NextToMeasure();
    if (next == 0) throw std::runtime_error(AllMeasuredMessage());
    SetCurrent(next);
}

int TTestAcquisition::Update() {
    if (FCurrent == 0 || int(FSession.AverageCount()) < FTest.Setup().HitsPerPoint) return 0;
    const int saved = FCurrent;
    FTest.SavePoint(saved, FSession, "");
    const int next = FAutoAdvance ? FTest.NextToMeasure(saved) : 0;
    if (next != 0) {
        SetCurrent(next);
    } else {
        // The point is done and no other is chosen: more hits would replace
        // the take just saved.
        FCurrent = 0;
        if (FSession.Recording()) FSession.Stop();
    }
    return saved;
}
