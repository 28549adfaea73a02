#pragma once
// TCommandLine: what harkon3 was asked to do. Options that only move files
// (data folder, settings file, sound folder) are taken by TAppPaths; the rest
// choose the mode. Add a mode by adding a value to TMode and a branch to
// Parse and to main.

#include <QString>
#include <QStringList>

class TCommandLine {
public:
    enum TMode { cmWindow, cmHeadless, cmHelp, cmVersion, cmAnalyse, cmFit, cmLearnFFT, cmPaths, cmTest };

    TMode Mode = cmWindow;
    QString OutDir;    // cmHeadless: where the files go
    bool Frf = false;  // cmHeadless: the FRF of the simulated structure
    QStringList Rest;  // arguments no mode took (Qt's own, for example); cmAnalyse, cmFit, cmTest: theirs

    // args without the program name. Throws std::runtime_error with the
    // message for the user on a missing value or an unknown option.
    static TCommandLine Parse(const QStringList& args);
    static QString Usage();
    // cmPaths: where this run reads and writes its files, one "what: where"
    // line each. Needs the application object.
    static QString PathsReport();
};
