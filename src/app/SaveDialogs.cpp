/*
 * Runs the save dialogs modally and returns the chosen path together with a 1-based format number
 * taken from the chosen name filter. The shared Run helper sets save mode and returns false for a
 * dialog closed without a file.
 */
#include "app/SaveDialogs.h"

#include "app/AudioExport.h"
#include "app/SpectrumExport.h"

#include <QFileDialog>

namespace {
bool Run(QFileDialog& dlg, QString& fileName) {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setSizeGripEnabled(true);
    // Cancel, or an accept with no selected file, returns false and leaves fileName untouched.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    fileName = dlg.selectedFiles().first();
    return true;
}
} // namespace

bool TSaveDialogs::RunSpectrumDialog(QWidget* parent, QString& fileName, int& filterIndex) {
    QFileDialog dlg(parent, TSpectrumExport::DialogTitle);
    const QStringList filters = QString(TSpectrumExport::Filters).split(";;");
    dlg.setNameFilters(filters);
    dlg.setDefaultSuffix("avC");
    // A name typed without an extension gets the one of the chosen format.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, filters](const QString& f) {
        dlg.setDefaultSuffix(filters.indexOf(f) == 1 ? "csv" : "avC");
    });
    if (!Run(dlg, fileName)) return false;
    // indexOf is 0-based, so the second filter gives 2; a filter text not in the list gives -1 + 1
    // = 0, which falls back to the first format.
    filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (filterIndex < 1) filterIndex = TSpectrumExport::FilterAvC;
    return true;
}

bool TSaveDialogs::RunFrfDialog(QWidget* parent, QString& fileName, int& filterIndex) {
    QFileDialog dlg(parent, FrfDialogTitle);
    const QStringList filters = QString(FrfFilters).split(";;");
    dlg.setNameFilters(filters);
    dlg.setDefaultSuffix("csv");
    // Same scheme as the spectrum dialog: choosing the second filter switches the added suffix to
    // uff.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, filters](const QString& f) {
        dlg.setDefaultSuffix(filters.indexOf(f) == 1 ? "uff" : "csv");
    });
    if (!Run(dlg, fileName)) return false;
    filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (filterIndex < 1) filterIndex = FrfFilterCsv;
    return true;
}

bool TSaveDialogs::RunWavDialog(QWidget* parent, QString& fileName) {
    QFileDialog dlg(parent, TAudioExport::DialogTitle);
    dlg.setNameFilter(TAudioExport::Filters);
    dlg.setDefaultSuffix("wav");
    return Run(dlg, fileName);
}
