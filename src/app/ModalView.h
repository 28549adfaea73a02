#pragma once
// TModalView: the modal fit of a set of FRFs, worked on by hand. The view of
// a TModalSession: it shows the session's stabilisation diagram, its picked
// poles and their fit, and turns the user's settings, clicks and drags into
// session operations.
//
//   TModalView view;
//   view.SetFrfSet(TFrfSet::Load(paths));          // fits, picks automatically
//   view.SetGeometry(plan, measuredNodes);         // optional
//
// What it shows: a row of settings (highest order, stability tolerances,
// sum of |H| or CMIF under the diagram, the band, Auto); the diagram, where
// a click on a stable marker picks its pole, a click on a picked one drops
// it and a drag sets the band; the table of modes (frequency, damping, MPC,
// fit quality; after a fit of several references, how strongly each sees
// the mode, and the message line names them); one FRF against its
// synthesis, chosen from a list; the MAC matrix; the animated shape of the
// mode chosen in the table, with its scale, play and pause, speed and the
// views along the axes. Every part can be saved as a picture, and the modes
// exported (universal file and shapes CSV). A mistake (a band too short, a
// file that cannot be written) is said in the message line and changes
// nothing.

#include "measure/TestPlan.h"
#include "modal/ModalSession.h"
#include "modal/ShapeGeometry.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class TMacChart;
class TShapeView;
class TStabilisationChart;
class TSynthesisChart;

class TModalView : public QWidget {
    Q_OBJECT
public:
    // The parts that can be saved as pictures.
    enum TPart { mpStability, mpMac, mpSynthesis, mpShape };
    // What the diagram stands on.
    enum TIndicator { miSumOfMagnitudes, miCmif };

    explicit TModalView(QWidget* parent = nullptr);
    ~TModalView() override;

    // --- what is fitted ----------------------------------------------------------------------
    // Fits the set over the band the hammer excited and picks automatically.
    // Returns false (and says why in the message line) when it cannot be
    // fitted; the view keeps what it showed.
    bool SetFrfSet(TFrfSet set);
    const TModalSession& Session() const { return FSession; }
    // The test's points and lines; the points not in measuredNodes are drawn
    // hollow. Without a geometry the FRFs' points stand along a line.
    void SetGeometry(const TTestPlan& plan, const std::vector<int>& measuredNodes);
    // The points and lines made for the plan (TModalTest::Geometry,
    // GeometryOfFiles); the plan's directions choose the view.
    void SetGeometry(const TTestPlan& plan, const TShapeGeometry& geometry);
    void ClearGeometry();
    // What is fitted, in words ("Test beam1: 9 of 9 points"), above the
    // settings.
    void SetSource(const QString& text);
    QString Source() const;
    // The FRFs' unit ("(m/s^2)/N"; "FS/FS" not calibrated; empty when the
    // files do not say): the exported modes state their scaling in it.
    void SetFrfUnit(const QString& unit) { FFrfUnit = unit; }
    QString FrfUnit() const { return FFrfUnit; }

    // --- settings (each makes the diagram again and picks automatically) ---------------------
    bool SetBand(double lo, double hi);
    bool SetMaxOrder(int order);
    bool SetCriteria(const TStabilityCriteria& criteria);
    void SetIndicator(TIndicator indicator);
    TIndicator Indicator() const { return FIndicator; }

    // --- picks (each fits the residues again) ------------------------------------------------
    // See TModalSession::Restore. False (and why in the message line) when
    // it cannot be made; the view keeps what it showed.
    bool RestoreFit(const TFitSettings& settings);
    void AutoPick();
    // A click on the diagram at this frequency and order, as the mouse gives it.
    void ClickDiagram(double frequency, double order);

    // --- what is shown -----------------------------------------------------------------------
    // The mode in the table and the shape view (-1: none).
    int SelectedMode() const { return FSelectedMode; }
    void SelectMode(int mode);
    // The FRF shown against its synthesis.
    int SynthesisFrf() const { return FSynthesisFrf; }
    void SetSynthesisFrf(int frf);
    QString Message() const;
    // The message line; red for an error.
    void SetMessage(const QString& text, bool error);

    TStabilisationChart* StabilityChart() const { return FStability; }
    QTableWidget* ModeTable() const { return FTable; }
    TSynthesisChart* SynthesisChart() const { return FSynthesis; }
    TMacChart* MacChart() const { return FMac; }
    TShapeView* ShapeView() const { return FShape; }

    // --- files -------------------------------------------------------------------------------
    // A part as shown, as PNG. Raises std::runtime_error when it cannot be written.
    void SavePicture(TPart part, const QString& path);
    // The modes as a universal file (the geometry the shapes are drawn on,
    // dataset 55 per mode: see ModesExport.h) and the shapes as CSV
    // (mode,node,direction,real,imag). Raises when there is no mode or a
    // file cannot be written; then neither is written.
    void ExportModes(const QString& uffPath, const QString& shapesCsvPath) const;
    // What "Export modes..." does; null: asks for a file and exports here.
    std::function<void()> OnExport;

signals:
    // After every fit: new modes, or the same modes fitted again.
    void ModesChanged();

private:
    void BuildSettingsRow(QWidget* parent);
    QWidget* BuildModesPanel();
    QWidget* BuildSynthesisPanel();
    QWidget* BuildShapePanel();
    // Runs a session operation; a failure goes to the message line.
    template <class F> bool Attempt(F&& operation);
    void ShowSettings();
    void ShowDiagram();
    void ShowFit();
    void ShowTable();
    void ShowSynthesis();
    void ShowShape();
    // The shape view redrawn on FGeometry, seen from where the plan's
    // directions show it best.
    void ShowGeometry(const TTestPlan& plan);
    void ShowIndicator();
    void AskPicture(TPart part);
    void AskExport();
    TShapeGeometry Geometry() const;
    QImage Picture(TPart part);

    TModalSession FSession;
    std::optional<TShapeGeometry> FGeometry;
    TIndicator FIndicator = miSumOfMagnitudes;
    int FSelectedMode = -1;
    int FSynthesisFrf = 0;
    bool FShowing = false; // the controls are being filled from the session
    QString FFrfUnit;

    QSpinBox* FMaxOrder = nullptr;
    QDoubleSpinBox *FFrequencyTolerance = nullptr, *FDampingTolerance = nullptr,
                   *FMacTolerance = nullptr;
    QComboBox* FIndicatorBox = nullptr;
    QLabel* FBandLabel = nullptr;
    QLabel* FMessage = nullptr;
    QLabel* FSource = nullptr;
    TStabilisationChart* FStability = nullptr;
    QTableWidget* FTable = nullptr;
    TMacChart* FMac = nullptr;
    TSynthesisChart* FSynthesis = nullptr;
    QComboBox* FFrfBox = nullptr;
    TShapeView* FShape = nullptr;
    QSlider* FScale = nullptr;
    QPushButton* FPlay = nullptr;
    QDoubleSpinBox* FSpeed = nullptr;
};
