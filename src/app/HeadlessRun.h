#pragma once
// THeadlessRun: the main window without a screen. It records the simulated
// hammer on a virtual clock, takes captures as an operator would (START, then
// RESET after each strike), and saves the averaged spectrum (".csv" and
// ".avC"), the last capture (".wav") and a picture of the window.

#include <QString>
#include <QStringList>

class THeadlessRun {
public:
    struct TResult {
        QStringList Files;        // in the order written
        int Captures = 0;
        double PeakFrequency = 0; // Hz, the largest line of the average
        double PeakLevel = 0;     // in the spectrum's units
        bool Logarithmic = true;
    };

    // outDir is created when missing. Throws std::runtime_error when the
    // captures do not arrive or a file cannot be written.
    static TResult Run(const QString& outDir, int captures = 5);
};
