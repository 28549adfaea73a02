// TAudioFrm's modal view: "Modal" in the measurement selector shows the
// modal fit (stabilisation diagram, picks, modes, synthesis, MAC, shapes) of
// what is loaded, "File -> Open FRFs..." loads FRF files for it, and "File ->
// Export modes..." writes its modes.
#include "app/AudioFrm.h"

#include "app/LocalPath.h"
#include "app/ModalView.h"
#include "measure/ModalTest.h"
#include "measure/TestFitInput.h"
#include "modal/EstimatorFit.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// The settings a kept fit ran with, as the modal view takes them.
TFitSettings KeptFitSettings(const TTestFit& kept) {
    TFitSettings s;
    s.BandLow = kept.BandLow;
    if (kept.BandHigh) s.BandHigh = *kept.BandHigh;
    s.MaxOrder = kept.MaxOrder;
    s.Modes = kept.Modes;
    s.Criteria.Frequency = kept.StableFrequency;
    s.Criteria.Damping = kept.StableDamping;
    s.Criteria.Mac = kept.StableMac;
    s.Type = kept.Type;
    return s;
}

bool HasModes(const TModalView& view) {
    const TModalFit* fit = view.Session().Fit();
    return fit && !fit->Modes().empty();
}

} // namespace

void TAudioFrm::BuildModalControls(QMenu* file) {
    W.OpenFrfs1 = file->addAction("Open FRFs…");
    W.OpenFrfs1->setToolTip("FRF files (universal files or our CSV) to fit in the modal view");
    connect(W.OpenFrfs1, &QAction::triggered, this, [this] { Guard([this] { OpenFrfs(); }); });
    W.ExportModes1 = file->addAction("Export modes…");
    W.ExportModes1->setToolTip(
        "The modes of the modal view: a universal file (55) and the shapes as CSV");
    W.ExportModes1->setEnabled(false);
    W.KeepFit1 = file->addAction("Keep fit in test");
    W.KeepFit1->setToolTip(
        "The modal view's fit kept in the open test (modes/fitN, as \"harkon3 "
        "test fit\" keeps one), restored with its picks when the test is opened");
    W.KeepFit1->setEnabled(false);
    connect(W.KeepFit1, &QAction::triggered, this, [this] { Guard([this] { KeepFit(); }); });
    connect(W.ExportModes1, &QAction::triggered, this,
            [this] { Guard([this] { ExportModes(); }); });

    W.ModalView = new TModalView(W.PanelMain);
    W.ModalView->setObjectName("ModalView");
    W.PanelMain->layout()->addWidget(W.ModalView);
    W.ModalView->hide();
    // The view's own button exports as the menu does: asked, said, checked.
    W.ModalView->OnExport = [this] { Guard([this] { ExportModes(); }); };
    connect(W.ModalView, &TModalView::ModesChanged, this, [this] {
        // A pick, band or order chosen by hand: the test does not keep it yet.
        if (!FFillingModal && FTest && FModalTestRevision >= 0) FFitUnkept = true;
        ShowModalState();
    });
}

TFrfSet TAudioFrm::AverageAsFrfSet() const {
    const TFrfEstimator& e = Session.Frf;
    if (Session.Measurement() != mtFrf || e.Averaged() == 0 || e.H().Length() < 2)
        throw std::runtime_error(NothingToFitMessage);
    const TFrfOptions& o = Session.FrfOptions();
    const std::optional<TChannelTable> table = ChannelTableInUse();
    if (!table) {
        TFrf ends;
        ends.Source = "the FRF average";
        ends.ResponseNode = o.ResponseNode;
        ends.ResponseDirection = o.ResponseDirection;
        ends.ReferenceNode = o.ReferenceNode;
        ends.ReferenceDirection = o.ReferenceDirection;
        return EstimatorFrfSet(e, std::move(ends));
    }
    // Each response where its row places it, against the force's.
    std::vector<TFrf> ends = table->FrfEnds();
    for (TFrf& h : ends)
        h.Source = "the FRF average";
    return EstimatorFrfSet(e, std::move(ends));
}

void TAudioFrm::ShowModal() {
    // What there is to fit: files opened for it, else the open test's
    // measured points, else the FRF average on show.
    // The view says which, so that a fit is never taken for another's.
    TFrfSet set;
    std::optional<TTestPlan> filesPlan;
    QString source;
    QString unit; // files do not say theirs
    if (!FOpenedFrfs.isEmpty()) {
        std::vector<std::string> paths;
        QStringList names;
        for (const QString& p : FOpenedFrfs) {
            paths.push_back(LocalPath(p));
            names << QFileInfo(p).fileName();
        }
        set = TFrfSet::Load(paths);
        filesPlan = PlanOfFiles(paths);
        source = QString("%1 FRF file%2: %3")
                     .arg(names.size())
                     .arg(names.size() == 1 ? "" : "s")
                     .arg(names.join(", "));
        if (set.Frfs().size() != size_t(names.size()))
            source += QString(" (%1 FRFs)").arg(set.Frfs().size());
    } else if (FTest && FTest->MeasuredCount() > 0) {
        if (FModalTestRevision == FTest->Manifest().Revision) {
            // The view holds the fit of the test as it stands, picks and all.
            FModalShown = true;
            ShowMeasurement();
            ShowModalState();
            return;
        }
        set = FTest->FrfSet();
        unit = QString::fromStdString(FrfUnitText(FTest->Setup().Frf.Over({})));
        source = QString("Test %1: %2 of %3 points")
                     .arg(QFileInfo(QDir::cleanPath(QString::fromStdString(FTest->Folder())))
                              .fileName())
                     .arg(FTest->MeasuredCount())
                     .arg(FTest->Plan().Points().size());
    } else {
        set = AverageAsFrfSet();
        unit = QString::fromStdString(Session.Frf.Unit());
        source = QString("FRF average: %1 hit%2")
                     .arg(Session.Frf.Averaged())
                     .arg(Session.Frf.Averaged() == 1 ? "" : "s");
    }
    const bool ofTest = FOpenedFrfs.isEmpty() && FTest;
    FFillingModal = true;
    const bool fitted = W.ModalView->SetFrfSet(std::move(set));
    // The fit kept in the test comes back with its band, order, criteria
    // and modes; one that cannot be made again leaves the automatic fit.
    const bool restored =
        fitted && ofTest && FTest->Fit() && W.ModalView->RestoreFit(KeptFitSettings(*FTest->Fit()));
    FFillingModal = false;
    if (!fitted) throw std::runtime_error(W.ModalView->Message().toStdString());
    FModalTestRevision = ofTest ? FTest->Manifest().Revision : -1;
    FFitUnkept = ofTest && (!restored || FTest->FitOutOfDate());
    if (filesPlan) {
        const TModalFit* fit = W.ModalView->Session().Fit();
        W.ModalView->SetGeometry(
            *filesPlan,
            GeometryOfFiles(filesPlan, fit ? fit->Points() : std::vector<TShapePoint>{}));
    } else if (FOpenedFrfs.isEmpty() && FTest) {
        W.ModalView->SetGeometry(FTest->Plan(), FTest->Geometry());
    } else {
        W.ModalView->ClearGeometry();
    }
    W.ModalView->SetFrfUnit(unit);
    FModalSource = source;
    FModalShown = true;
    ShowMeasurement();
    ShowModalState();
}

void TAudioFrm::ShowModalState() {
    const bool ofTest = FTest && FModalTestRevision >= 0;
    QString text = FModalSource;
    if (ofTest) {
        const TTestFit* kept = FTest->Fit();
        const bool outOfDate = kept && FTest->FitOutOfDate();
        if (FFitUnkept) text += " · this fit is not kept in the test (File → Keep fit in test)";
        else if (kept) text += QString(" · kept in the test as fit %1").arg(kept->Number);
        if (outOfDate)
            text += QString(" · the kept fit %1 is out of date: a point was measured again since")
                        .arg(kept->Number);
    }
    W.ModalView->SetSource(text);
    W.ExportModes1->setEnabled(FModalShown && HasModes(*W.ModalView));
    W.KeepFit1->setEnabled(FModalShown && ofTest && HasModes(*W.ModalView));
}

void TAudioFrm::KeepFit() {
    if (!FTest || FModalTestRevision < 0 || !HasModes(*W.ModalView))
        throw std::runtime_error("No fit of the open test to keep: choose Modal with the test's "
                                 "points fitted.");
    if (FModalTestRevision != FTest->Manifest().Revision)
        throw std::runtime_error("A point was measured since this fit: choose Modal again to fit "
                                 "the test as it is now.");
    const TModalSession& s = W.ModalView->Session();
    TFitSettings settings = s.Settings();
    settings.Poles.clear();
    settings.PolesOnly = false;
    // Modes picked by hand are kept as the frequencies asked for, as the
    // command line keeps them; the automatic choice as none.
    settings.Modes.clear();
    if (s.PickedByHand())
        for (const TFittedMode& m : s.Fit()->Modes())
            settings.Modes.push_back(m.Frequency);
    FTest->SaveFit(*s.Fit(), settings);
    FModalTestRevision = FTest->Manifest().Revision;
    FFitUnkept = false;
    ShowModalState();
    ShowPoints();
}

void TAudioFrm::HideModal() {
    if (!FModalShown) return;
    FModalShown = false;
    ShowMeasurement();
    ShowModalState();
}

void TAudioFrm::ForgetTestFit() {
    FModalTestRevision = -1;
    FFitUnkept = false;
    if (FModalShown && FOpenedFrfs.isEmpty()) HideModal();
}

void TAudioFrm::FollowOpenedTest() {
    FOpenedFrfs.clear();
    FModalTestRevision = -1;
    FFitUnkept = false;
    if (!FModalShown) return;
    try {
        ShowModal();
    } catch (const std::exception&) {
        HideModal(); // nothing of the test to fit yet
    }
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
    // Both files are asked about together below, the universal file and
    // the shapes written beside it.
    const bool ok = FServices.RunExportModesDialog
                        ? FServices.RunExportModesDialog(path)
                        : !(path = QFileDialog::getSaveFileName(
                                this, "Export modes", "modes.uff", "Universal files (*.uff)",
                                nullptr, QFileDialog::DontConfirmOverwrite))
                               .isEmpty();
    if (!ok || path.isEmpty()) return;
    ExportModesTo(path);
}

void TAudioFrm::ExportModesTo(const QString& uffPath) {
    // The shapes beside the universal file: modes.uff, modes-shapes.csv.
    const QFileInfo f(uffPath);
    const QString csv = f.dir().filePath(f.completeBaseName() + "-shapes.csv");
    QStringList existing;
    for (const QString& p : {uffPath, csv})
        if (QFileInfo::exists(p)) existing << QFileInfo(p).fileName();
    if (!existing.isEmpty() &&
        !Confirm(QString("%1 already %2 in %3. Replace %4?")
                     .arg(existing.join(" and "))
                     .arg(existing.size() == 1 ? "exists" : "exist")
                     .arg(QDir::toNativeSeparators(f.absolutePath()))
                     .arg(existing.size() == 1 ? "it" : "them")))
        return;
    W.ModalView->ExportModes(uffPath, csv);
    const int modes = int(W.ModalView->Session().Fit()->Modes().size());
    const QString said = QString("Exported %1 mode%2 to %3 and %4")
                             .arg(modes)
                             .arg(modes == 1 ? "" : "s")
                             .arg(QDir::toNativeSeparators(uffPath))
                             .arg(QFileInfo(csv).fileName());
    W.ModalView->SetMessage(said, false);
    statusBar()->showMessage(said, 15000);
}
