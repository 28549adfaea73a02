#pragma once
// TSaveDialogs: the two save dialogs of the main window. Both ask before
// overwriting and remember no state between uses.

#include <QString>

class QWidget;

class TSaveDialogs {
public:
    // "Save spectrum": on OK fileName and filterIndex (1 ".avC", 2 ".csv") are set.
    static bool RunSpectrumDialog(QWidget* parent, QString& fileName, int& filterIndex);
    // The averaged FRF: on OK fileName and filterIndex (FrfFilterCsv or
    // FrfFilterUff) are set.
    static constexpr int FrfFilterCsv = 1;
    static constexpr int FrfFilterUff = 2;
    static constexpr const char* FrfDialogTitle = "Save FRF";
    static constexpr const char* FrfFilters = "FRF CSV (*.csv);;Universal file (*.uff *.unv)";
    static bool RunFrfDialog(QWidget* parent, QString& fileName, int& filterIndex);
    // "Save as PCM wav".
    static bool RunWavDialog(QWidget* parent, QString& fileName);
};
