#pragma once
// THeadlessRun: the main window without a screen. It records the simulated
// hammer on a virtual clock, takes captures as an operator would (START, then
// RESET after each strike), and saves the averaged spectrum (".csv" and
// ".avC"), the last capture (".wav") and a picture of the window.
//
// With frf it measures the FRF of the simulated hammer and structure instead
// and writes the averaged FRF (frf.csv, frf.uff), the modes found
// (modes.csv), the picture, with a logarithmic frequency axis, and the
// stabilisation diagram of the FRF's modal fit (stability.png).

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "spectrum/ModeFinder.h"

class THeadlessRun {
public:
    struct TResult {
        QStringList Files;        // in the order written
        int Captures = 0;
        double PeakFrequency = 0; // Hz, the largest line of the average
        double PeakLevel = 0;     // in the spectrum's units
        bool Logarithmic = true;
        std::vector<TMode> Modes; // FRF only
        std::string Unit;         // of H, FRF only
    };

    // outDir is created when missing. Throws std::runtime_error when the
    // captures do not arrive or a file cannot be written.
    static TResult Run(const QString& outDir, int captures = 5, bool frf = false);
};
