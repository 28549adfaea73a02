// TAudioFrm's modal view: "Modal" in the measurement selector shows the
// modal fit (stabilisation diagram, picks, modes, synthesis, MAC, shapes) of
// what is loaded, "File -> Open FRFs..." loads FRF files for it, and "File ->
// Export modes..." writes its modes.
#include "app/AudioFrm.h"

#include "app/ModalView.h"
#include "app/TestFitInput.h"
#include "charts/FrfChartStack.h"
#include "measure/ModalTest.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool HasModes(const TModalView& view) {
    const TModalFit* fit = view.Session().Fit();
    return fit && !fit->Modes().empty();
}

} // namespace

void TAudioFrm::BuildModalControls(QMenu* file) {
    OpenFrfs1 = file->addAction("Open FRFs…");
    OpenFrfs1->setToolTip("FRF files (universal files or our CSV) to fit in the modal view");
    connect(OpenFrfs1, &QAction::triggered, this, [this] { Guard([this] { OpenFrfs(); }); });
    ExportModes1 = file->addAction("Export modes…");
    ExportModes1->setToolTip("The modes of the modal view: a universal file (55) and the shapes as CSV");
    ExportModes1->setEnabled(false);
    connect(ExportModes1, &QAction::triggered, this, [this] { Guard([this] { ExportModes(); }); });

    ModalView = new TModalView(PanelMain);
    ModalView->setObjectName("ModalView");
    PanelMain->layout()->addWidget(ModalView);
    ModalView->hide();
    connect(ModalView, &TModalView::ModesChanged, this,
            [this] { ExportModes1->setEnabled(FModalShown && HasModes(*ModalView)); });
}

TFrfSet TAudioFrm::AverageAsFrfSet() const {
    const TFrfEstimator& e = Session.Frf;
    if (Session.Measurement() != mtFrf || e.Averaged() == 0 || e.H().Length() < 2)
        throw std::runtime_error(NothingToFitMessage);
    const TVec& h = e.H();
    TFrf frf;
    frf.Source = "the FRF average";
    const TFrfOptions& o = Session.FrfOptions();
    frf.ResponseNode = o.ResponseNode;
    frf.ResponseDirection = o.ResponseDirection;
    frf.ReferenceNode = o.ReferenceNode;
    frf.ReferenceDirection = o.ReferenceDirection;
    std::vector<double> frequency(size_t(h.Length()));
    frf.H.resize(frequency.size());
    const double* v = h.Values();
    for (int k = 0; k < h.Length(); ++k) {
        frequency[size_t(k)] = k * e.HzRes();
        frf.H[size_t(k)] = h.Complex() ? std::complex<double>(v[2 * k], v[2 * k + 1])
                                       : std::complex<double>(v[k], 0);
    }
    TFrfSet set;
    set.Add(std::move(frf), frequency);
    return set;
}

void TAudioFrm::ShowModal() {
    // What there is to fit: files opened for it, else the open test's
    // measured points, else the FRF average on show.
    TFrfSet set;
    std::optional<std::pair<double, double>> band;
    std::optional<TTestPlan> filesPlan;
    if (!FOpenedFrfs.isEmpty()) {
        std::vector<std::string> paths;
        for (const QString& p : FOpenedFrfs)
            paths.push_back(Local(p));
        set = TFrfSet::Load(paths);
        filesPlan = PlanOfFiles(paths);
    } else if (FTest && FTest->MeasuredCount() > 0) {
        set = FTest->FrfSet();
    } else {
        set = AverageAsFrfSet();
        // Fitted over the band the hammer excited, as the FRF view shows it.
        band = FrfCharts->HomeRange();
    }
    if (!ModalView->SetFrfSet(std::move(set)))
        throw std::runtime_error(ModalView->Message().toStdString());
    if (band && band->second > band->first) ModalView->SetBand(band->first, band->second);
    if (filesPlan) {
        const TModalFit* fit = ModalView->Session().Fit();
        ModalView->SetGeometry(*filesPlan, fit ? FittedNodes(fit->Points()) : std::vector<int>{});
    } else if (FOpenedFrfs.isEmpty() && FTest) {
        ModalView->SetGeometry(FTest->Plan(), MeasuredNodes(*FTest));
    } else {
        ModalView->ClearGeometry();
    }
    FModalShown = true;
    ShowMeasurement();
    ExportModes1->setEnabled(HasModes(*ModalView));
}

void TAudioFrm::HideModal() {
    if (!FModalShown) return;
    FModalShown = false;
    ExportModes1->setEnabled(false);
    ShowMeasurement();
}

void TAudioFrm::OpenFrfs() {
    QStringList paths;
    const bool ok = FServices.RunOpenFrfsDialog
                        ? FServices.RunOpenFrfsDialog(paths)
                        : !(paths = QFileDialog::getOpenFileNames(
                                this, "Open FRFs", QString(),
                                "FRF files (*.uff *.unv *.csv);;All files (*)"))
                               .isEmpty();
    if (!ok || paths.isEmpty()) return;
    OpenFrfsFrom(paths);
}

void TAudioFrm::OpenFrfsFrom(const QStringList& paths) {
    if (Session.Recording()) throw std::runtime_error("Stop recording before opening FRFs.");
    const QStringList before = FOpenedFrfs;
    FOpenedFrfs = paths;
    try {
        ShowModal();
    } catch (...) {
        FOpenedFrfs = before;
        throw;
    }
}

void TAudioFrm::ExportModes() {
    QString path;
    const bool ok = FServices.RunExportModesDialog
                        ? FServices.RunExportModesDialog(path)
                        : !(path = QFileDialog::getSaveFileName(this, "Export modes", "modes.uff",
                                                                "Universal files (*.uff)"))
                               .isEmpty();
    if (!ok || path.isEmpty()) return;
    ExportModesTo(path);
}

void TAudioFrm::ExportModesTo(const QString& uffPath) {
    // The shapes beside the universal file: modes.uff, modes-shapes.csv.
    const QFileInfo f(uffPath);
    const QString csv = f.dir().filePath(f.completeBaseName() + "-shapes.csv");
    ModalView->ExportModes(uffPath, csv);
}
