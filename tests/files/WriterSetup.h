/*
 * Helpers that put a TSignalWrite into one fixed state and fill its own Data, so each test starts
 * from the same settings.
 */
#pragma once
// A writer set up as the application keeps it: writing its own Data.

#include "files/SignalWrite.h"

#include <initializer_list>
#include <string>
#include <vector>

inline void SetupWriter(TSignalWrite& w, TFileFormat format, TPrecision precision,
                        double rate = 44100, int channels = 1) {
    w.SetInput(&w);
    // Without this, the file name's extension would pick the format instead of the argument.
    w.SetAutoFileFormat(false);
    w.SetFileFormat(format);
    w.SetPrecision(precision);
    w.SetRounding(rnRound);
    w.SetChannelCount(channels);
    w.SetSamplingFrequency(rate);
    // A fixed date text keeps the written bytes identical on every run.
    w.OnGetDateText = [] { return std::string("2024-05-17"); };
}

inline void SetValues(TSignalWrite& w, const std::vector<double>& values) {
    w.Data().SetLength(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        w.Data()[static_cast<int>(i)] = values[i];
}
