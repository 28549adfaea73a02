// TAudioFrm in FRF mode: the measurement selector, the stacked FRF charts and
// the modes table, the response selector of several channels, the force and
// response of the last capture, the channels and calibration dialog (and its
// channel table) and the saves of the averaged FRF.
#include "app/AudioFrm.h"

#include "app/FrmChannels.h"
#include "app/ModalView.h"
#include "app/SaveDialogs.h"
#include "charts/FastLineSeries.h"
#include "charts/FrfChartStack.h"
#include "charts/SignalChart.h"
#include "charts/SpectrumChart.h"
#include "files/FrfCsv.h"
#include "files/UffFields.h"
#include "files/UffFunctions.h"
#include "measure/ModalTest.h"
#include "modal/EstimatorFit.h"
#include "modal/LiveFit.h"
#include "platform/WaveInService.h"
#include "spectrum/FrfSettings.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The time area's scale of force and response: engineering units per
// percent of full scale when calibrated, and the response's unit.
struct TTimeScale {
    bool Calibrated = false;
    double Force = 1, Response = 1;
    std::string ResponseUnit = "%FS";
};

// The two inputs by the options' calibration, as always; a table in use by
// its force row and response r's row.
TTimeScale TimeScale(const TMeasureSession& session, bool table, int r) {
    TTimeScale t;
    if (!table) {
        const TFrfCalibration& c = session.FrfOptions().Calibration;
        t.Calibrated = c.Calibrated();
        if (t.Calibrated) {
            t.Force = c.ForceUnitsPerPercent();
            t.Response = c.ResponseUnitsPerPercent();
        }
        t.ResponseUnit = ResponseUnitText(c);
        return t;
    }
    const TChannelTable& channels = session.ChannelTable();
    const TChannelRow* force = channels.Force();
    const std::vector<const TChannelRow*> rows = channels.Responses();
    const TChannelRow* row = r >= 0 && r < int(rows.size()) ? rows[size_t(r)] : nullptr;
    t.Calibrated = force && force->Sensitivity.has_value();
    if (t.Calibrated) {
        t.Force = force->UnitsPerPercent();
        if (row) t.Response = row->UnitsPerPercent();
        t.ResponseUnit = row && row->Unit == cuPascal ? "Pa" : "m/s^2";
    }
    return t;
}

// The modes table's width beside the charts, unless its columns need more.
constexpr int ModesTableWidth = 340;

// Colours to tell several responses apart on |H|.
const QColor ResponseColours[] = {QColor(0, 90, 200),  QColor(210, 90, 0),  QColor(0, 150, 70),
                                  QColor(170, 0, 150), QColor(120, 90, 40), QColor(0, 150, 170),
                                  QColor(200, 30, 60), QColor(90, 90, 90)};

} // namespace

void TAudioFrm::BuildFrfView() {
    // Upper area: the three charts with the modes beside them; the splitter
    // lets the operator give the table more room.
    W.PanelFrf = new QSplitter(Qt::Horizontal, W.PanelMain);
    W.PanelFrf->setObjectName("PanelFrf");
    W.PanelFrf->setChildrenCollapsible(false);
    // Above the charts, with several responses: which one they show.
    auto* charts = new QWidget(W.PanelFrf);
    charts->setObjectName("PanelFrfCharts");
    W.PanelResponse = new QWidget(charts);
    W.PanelResponse->setObjectName("PanelResponse");
    W.ComboResponse = new QComboBox(W.PanelResponse);
    W.ComboResponse->setObjectName("ComboResponse");
    W.ComboResponse->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* pick = new QHBoxLayout(W.PanelResponse);
    pick->setContentsMargins(6, 2, 6, 0);
    pick->addWidget(new QLabel("Response", W.PanelResponse));
    pick->addWidget(W.ComboResponse);
    pick->addStretch();
    W.PanelResponse->hide();
    connect(W.ComboResponse, &QComboBox::activated, this, [this](int i) {
        Guard([this, i] { SelectResponse(W.ComboResponse->itemData(i).toInt()); });
    });
    W.FrfCharts = new TFrfChartStack(charts);
    W.FrfCharts->setObjectName("FrfCharts");
    auto* stack = new QVBoxLayout(charts);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(W.PanelResponse);
    stack->addWidget(W.FrfCharts, 1);
    W.TableModes = new QTableWidget(0, 4, W.PanelFrf);
    W.TableModes->setObjectName("TableModes");
    W.TableModes->setHorizontalHeaderLabels({"Mode", "f (Hz)", "Damping (%)", "|H|"});
    W.TableModes->verticalHeader()->setVisible(false);
    W.TableModes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    W.TableModes->setSelectionBehavior(QAbstractItemView::SelectRows);
    W.TableModes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    W.TableModes->horizontalHeader()->setStretchLastSection(true);
    W.TableModes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    W.TableModes->setMinimumWidth(ModesTableWidth);
    W.PanelFrf->addWidget(charts);
    W.PanelFrf->addWidget(W.TableModes);
    W.PanelFrf->setStretchFactor(0, 1);
    W.PanelFrf->setStretchFactor(1, 0);
    W.PanelFrf->hide();

    // Time area: the response on the right axis, the exponential window as
    // an envelope around it.
    W.SeriesResponse = std::make_unique<TFastLineSeries>(W.SignalChartForce);
    W.SeriesResponse->SetName("SeriesResponse");
    W.SeriesResponse->SetColor(QColor(0, 90, 200));
    W.SeriesResponse->SetVertAxis(aRightAxis);
    W.SeriesResponse->SetVisible(false);
    for (auto* s : {&W.SeriesExpWindowUpper, &W.SeriesExpWindowLower}) {
        *s = std::make_unique<TFastLineSeries>(W.SignalChartForce);
        (*s)->SetColor(QColor(150, 0, 170));
        (*s)->SetVertAxis(aRightAxis);
        (*s)->SetVisible(false);
    }
    W.SeriesExpWindowUpper->SetName("SeriesExpWindowUpper");
    W.SeriesExpWindowLower->SetName("SeriesExpWindowLower");
    // The force goes on top of the response, as in the spectrum mode.
    W.SignalChartForce->MoveSeriesToEnd(W.SeriesForce.get());
}

void TAudioFrm::CheckFrfDevice() const {
    TWaveInService* devices = Session.Devices();
    if (!devices) return;
    const int id = Session.RecordingDevice();
    const int channels = devices->InputChannels(id);
    if (channels >= 2) return;
    bool simulated = false;
    const QString name = InputName(simulated);
    throw std::runtime_error(std::string(FrfChannelsMessage) + "\"" + name.toStdString() +
                             "\" has " + (channels == 1 ? "one" : std::to_string(channels)) + ".");
}

void TAudioFrm::SelectMeasurement(TMeasurement m) {
    if (m != mtFrf) CheckNoTest("The measurement (FRF)");
    HideModal();
    if (m == mtFrf && Session.Measurement() != mtFrf) CheckFrfDevice();
    Session.SetMeasurement(m);
    ShowMeasurement();
    ShowFrf();
}

void TAudioFrm::ShowMeasurement() {
    if (!W.PanelFrf) return; // still building
    const bool frf = Session.Measurement() == mtFrf;
    W.BtnMeasurement->setText(FModalShown ? "Modal" : frf ? "FRF" : "Spectrum");
    const QList<QAction*> items = W.PopupMenuMeasurement->actions();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == (FModalShown ? 2 : frf ? 1 : 0));
    // The modal view takes the charts' place; recording waits until the
    // operator goes back to a measurement.
    if (W.ModalView) W.ModalView->setVisible(FModalShown);
    W.Splitter1->setVisible(!FModalShown);
    W.BtnMonitor->setEnabled(!FModalShown);
    W.SpectrumChartAve->setVisible(!frf);
    W.PanelFrf->setVisible(frf);
    if (W.FullRange1) W.FullRange1->setEnabled(frf);
    // Growing or shrinking the window keeps the FRF's share of the height;
    // the spectrum chart keeps its own height and the time chart takes the rest.
    W.Splitter1->setStretchFactor(0, frf ? FrfUpperShare : 0);
    W.Splitter1->setStretchFactor(1, frf ? 100 - FrfUpperShare : 1);
    if (FShown && frf != FFrfOnShow) {
        // Three charts need more room than one: the FRF takes most of the
        // height, and the spectrum gets its own height back afterwards.
        const QList<int> sizes = W.Splitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (frf) FSpectrumChartHeight = sizes.value(0);
        const int top = frf ? total * FrfUpperShare / 100 : FSpectrumChartHeight;
        W.Splitter1->setSizes({top, std::max(1, total - top)});
    }
    if (frf != FFrfOnShow) FSplitterDragged = false;
    FFrfOnShow = frf;
    W.SeriesResponse->SetVisible(frf);
    const bool exp = frf && Session.FrfOptions().ExpWindowEnd.has_value();
    W.SeriesExpWindowUpper->SetVisible(exp);
    W.SeriesExpWindowLower->SetVisible(exp);
    TChartAxis& right = W.SignalChartForce->RightAxis();
    right.SetVisible(frf);
    const TTimeScale scale =
        TimeScale(Session, ChannelTableInUse().has_value(), std::max(0, FShownResponse));
    const bool calibrated = frf && scale.Calibrated;
    W.SignalChartForce->LeftAxis().SetTitleCaption(calibrated ? "Force (N)"
                                                              : "Force (% full scale)");
    // With several responses the axis names the one drawn.
    const QString response = frf && Session.ResponseCount() > 1
                                 ? "Response " + ResponseName(std::max(0, FShownResponse))
                                 : QString("Response");
    right.SetTitleCaption(
        calibrated ? QString("%1 (%2)").arg(response, QString::fromStdString(scale.ResponseUnit))
                   : QString("%1 (% full scale)").arg(response));
    if (!frf) W.SignalChartForce->LeftAxis().SetMinMax(-100, 100);
    W.SignalChartForce->Repaint();
}

void TAudioFrm::ShowFrf() {
    if (!W.FrfCharts || Session.Measurement() != mtFrf) return;
    const TFrfEstimator& frf = Session.Frf;
    ShowResponseSelector();
    // "All responses" shows the first's phase and coherence.
    const int r = std::max(0, FShownResponse);
    W.FrfCharts->SetDecibels(Session.Logarithmic());
    if (frf.Averaged() == 0 || frf.H().Length() == 0) {
        W.FrfCharts->Clear();
        // The unit follows the settings before the first capture too.
        W.FrfCharts->SetUnit(QString::fromStdString(frf.Unit(r)));
        FModes.clear();
        if (FLiveFit) FLiveFit->Cancel();
    } else {
        W.FrfCharts->SetFrf(frf.H(r), &frf.Coherence(r), frf.HzRes(),
                            QString::fromStdString(frf.Unit(r)), frf.Averaged() > 1,
                            frf.ExcitedBandLimit(TFrfChartStack::BandDropDb));
        // The modal fit's modes, as the batch reports them; while a file
        // runs (a fit per capture would hold up a long recording) and when
        // the fit finds none, the peaks of |H|. The fit runs on the worker
        // with a copy of this average; the marks and the table keep the
        // last fit's modes until it is done.
        if (FFileRunning || !FLiveFit) {
            if (FLiveFit) FLiveFit->Cancel();
            FModes =
                ModesOrPeaks(FFileRunning ? std::vector<TMode>() : FitEstimatorModes(frf), frf);
        } else {
            FLiveFit->Start(EstimatorFitInput(frf));
        }
        ShowModeMarks();
    }
    if (!FTest || !FOverlayMeasured) ShowResponsesOverlay();
    // The next hit's force is judged against the range shown when the
    // operator chose it; the charts' own range follows the hammer's band,
    // which its hits would always fall short of by the rounding up.
    Session.SetFrfShownTop(W.FrfCharts->ChosenTopHz());
    ShowModesTable();
    ShowFrfSignals();
}

void TAudioFrm::ShowFitModes(std::vector<TMode> modes) {
    // Posted by the worker: the FRF it fitted is still the one on show (a
    // newer average or a reset would have dropped this result).
    const TFrfEstimator& frf = Session.Frf;
    if (!W.FrfCharts || Session.Measurement() != mtFrf || frf.Averaged() == 0) return;
    FModes = ModesOrPeaks(std::move(modes), frf);
    ShowModeMarks();
    ShowModesTable();
}

bool TAudioFrm::LiveFitBusy() const {
    return FLiveFit && FLiveFit->Busy();
}

void TAudioFrm::WaitForLiveFit() {
    if (FLiveFit) FLiveFit->WaitIdle();
}

void TAudioFrm::ShowModesTable() {
    const QString unit = QString::fromStdString(Session.Frf.Unit());
    // With several responses each mode's |H| is that of the response it
    // shows best, named in a column of its own; when their units differ
    // (an accelerometer and a microphone) each value carries its own.
    const bool several = Session.Measurement() == mtFrf && Session.ResponseCount() > 1;
    bool mixed = false;
    for (int r = 1; several && r < Session.Frf.ResponseCount(); ++r)
        mixed = mixed || Session.Frf.Unit(r) != Session.Frf.Unit(0);
    QStringList header{"Mode", "f (Hz)", "Damping (%)",
                       mixed ? QString("|H|") : QString("|H| (%1)").arg(unit)};
    if (several) header << "Response";
    W.TableModes->setColumnCount(int(header.size()));
    W.TableModes->setHorizontalHeaderLabels(header);
    W.TableModes->resizeColumnsToContents();
    W.TableModes->setRowCount(int(FModes.size()));
    for (int i = 0; i < int(FModes.size()); ++i) {
        const TMode& m = FModes[i];
        const QString cells[] = {QString::number(i + 1), QString::number(m.Frequency, 'f', 2),
                                 QString::number(m.DampingRatio * 100, 'f', 3),
                                 QString::number(m.Magnitude, 'g', 4) +
                                     (mixed ? " " + QString::fromStdString(
                                                        Session.Frf.Unit(m.Response))
                                            : QString()),
                                 several ? ResponseName(m.Response) : QString()};
        for (int c = 0; c < int(header.size()); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 4 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            W.TableModes->setItem(i, c, item);
        }
    }
    // The responses' names are read whole: the table takes the width they need.
    int width = ModesTableWidth;
    if (several) {
        W.TableModes->resizeColumnsToContents();
        width = 2 * W.TableModes->frameWidth();
        for (int c = 0; c < W.TableModes->columnCount(); ++c)
            width += W.TableModes->columnWidth(c);
        width = std::max(ModesTableWidth, width);
    }
    W.TableModes->setMinimumWidth(width);
}

void TAudioFrm::ShowFrfSignals() {
    if (Session.Measurement() != mtFrf) return;
    // The force and the response chosen ("All responses": the first).
    const int r = std::clamp(FShownResponse, 0, std::max(0, Session.ResponseCount() - 1));
    const TVec& force = Session.RawSignal();
    const TVec& response = Session.RawResponse(r);
    const TTimeScale scale = TimeScale(Session, ChannelTableInUse().has_value(), r);
    const double fs = scale.Force;
    const double rs = scale.Response;
    const int n = force.Length();
    const double dt = Session.SamplesPerSec() > 0 ? 1.0 / Session.SamplesPerSec() : 0.0;

    // The force in its unit, uncut: the band after the marker shows what the
    // force window takes away.
    std::vector<double>& fx = W.SeriesForce->XValues();
    std::vector<double>& fy = W.SeriesForce->YValues();
    fx.resize(n);
    fy.resize(n);
    for (int i = 0; i < n; ++i) {
        fx[i] = i * dt;
        fy[i] = force[i] * fs;
    }
    W.SeriesForce->MarkModified();
    W.SeriesForce->Refresh();
    // Full scale either way, so the headroom before clipping shows.
    W.SignalChartForce->LeftAxis().SetMinMax(-100 * fs, 100 * fs);

    const int m = std::min(n, response.Length());
    W.SeriesResponse->XValues().assign(fx.begin(), fx.begin() + m);
    std::vector<double>& ry = W.SeriesResponse->YValues();
    ry.resize(m);
    double peak = 0;
    for (int i = 0; i < m; ++i) {
        ry[i] = response[i] * rs;
        peak = std::max(peak, std::fabs(ry[i]));
    }
    W.SeriesResponse->MarkModified();
    W.SeriesResponse->Refresh();
    const double top = peak > 0 ? peak * 1.1 : 100 * rs;
    W.SignalChartForce->RightAxis().SetMinMax(-top, top);

    // The exponential window scaled to the response's peak: what is left of
    // the response's decay at each moment.
    const std::optional<double> end = Session.FrfOptions().ExpWindowEnd;
    for (auto* s : {W.SeriesExpWindowUpper.get(), W.SeriesExpWindowLower.get()}) {
        s->Clear();
        if (end && m > 1) {
            const double sign = s == W.SeriesExpWindowUpper.get() ? 1.0 : -1.0;
            const double rate = std::log(*end / 100.0) / (m - 1);
            std::vector<double>& x = s->XValues();
            std::vector<double>& y = s->YValues();
            x.assign(fx.begin(), fx.begin() + m);
            y.resize(m);
            for (int i = 0; i < m; ++i)
                y[i] = sign * top / 1.1 * std::exp(i * rate);
            s->MarkModified();
        }
        s->Refresh();
    }
    W.SignalChartForce->Repaint();
}

void TAudioFrm::SetFrfOptions(const TFrfOptions& o) {
    SetChannels(o, ChannelTableInUse());
}

void TAudioFrm::SetChannelTable(const std::optional<TChannelTable>& table) {
    SetChannels(Session.FrfOptions(), table);
}

void TAudioFrm::SetChannels(const TFrfOptions& o, const std::optional<TChannelTable>& table) {
    CheckNoTest("The channels, calibration, estimator and FRF window");
    const TFrfOptions beforeOptions = Session.FrfOptions();
    const std::optional<TChannelTable> before = ChannelTableInUse();
    // A table confirmed as it was changes nothing: its average goes on (the
    // session would take the options' two inputs back on the way).
    if (table && table == before && o == beforeOptions) return;
    // The options and the table are one setting, set in one step: a refusal
    // changes neither.
    if (table)
        Session.SetFrfOptions(o, *table);
    else
        Session.SetFrfOptions(o);
    ShowMeasurement();
    ShowFrf();
}

std::optional<TChannelTable> TAudioFrm::ChannelTableInUse() const {
    if (!Session.OwnChannelTable()) return std::nullopt;
    return Session.ChannelTable();
}

QString TAudioFrm::ResponseName(int r) const {
    const std::vector<const TChannelRow*> rows = Session.ChannelTable().Responses();
    if (r < 0 || r >= int(rows.size())) return QString();
    const TChannelRow& row = *rows[size_t(r)];
    const QString direction = QString::fromStdString(DirectionText(row.Direction));
    // A roving end's row is at the point measured.
    return row.Node ? QString("node %1 %2").arg(*row.Node).arg(direction)
                    : QString("channel %1 %2").arg(row.Channel).arg(direction);
}

void TAudioFrm::ShowResponseSelector() {
    const int n = Session.Measurement() == mtFrf ? Session.ResponseCount() : 0;
    if (FShownResponse >= n || (FShownResponse == AllResponses && n < 2)) FShownResponse = 0;
    QStringList items;
    for (int r = 0; r < n; ++r)
        items << ResponseName(r);
    if (n > 1) items << "All responses";
    QStringList shown;
    for (int i = 0; i < W.ComboResponse->count(); ++i)
        shown << W.ComboResponse->itemText(i);
    if (shown != items) {
        W.ComboResponse->clear();
        for (int i = 0; i < items.size(); ++i)
            W.ComboResponse->addItem(items[i], i < n ? i : AllResponses);
    }
    W.ComboResponse->setCurrentIndex(W.ComboResponse->findData(FShownResponse));
    W.PanelResponse->setVisible(n > 1);
}

void TAudioFrm::SelectResponse(int r) {
    if (r != AllResponses && (r < 0 || r >= Session.ResponseCount()))
        throw std::runtime_error("There is no response " + std::to_string(r + 1) + " to show.");
    if (r == FShownResponse) return;
    FShownResponse = r;
    ShowMeasurement();
    ShowFrf();
}

void TAudioFrm::ShowModeMarks() {
    // Each mode marked on the curve on show: on another response's, its
    // |H| is read there at the nearest line. "All responses" shows every
    // curve, each mode on its own.
    const TFrfEstimator& frf = Session.Frf;
    if (FShownResponse == AllResponses || frf.ResponseCount() < 2 || frf.HzRes() <= 0) {
        W.FrfCharts->SetModes(FModes);
        return;
    }
    std::vector<TMode> marks = FModes;
    const TVec& h = frf.H(FShownResponse);
    for (TMode& m : marks) {
        const long k = std::lround(m.Frequency / frf.HzRes());
        if (m.Response != FShownResponse && k >= 0 && k < h.Length())
            m.Magnitude = std::abs(h.C(k));
    }
    W.FrfCharts->SetModes(marks);
}

void TAudioFrm::ShowResponsesOverlay() {
    const TFrfEstimator& frf = Session.Frf;
    const bool all = FShownResponse == AllResponses && Session.Measurement() == mtFrf &&
                     frf.Averaged() > 0 && frf.ResponseCount() > 1 && frf.H().Length() > 0;
    if (!all) {
        if (W.FrfCharts->OverlayCount() > 0) W.FrfCharts->SetOverlay({}, {});
        return;
    }
    const int lines = frf.H().Length();
    std::vector<double> frequency(static_cast<size_t>(lines));
    for (int k = 0; k < lines; ++k)
        frequency[size_t(k)] = k * frf.HzRes();
    std::vector<std::vector<double>> magnitudes;
    std::vector<QColor> colours;
    for (int r = 0; r < frf.ResponseCount(); ++r) {
        const TVec& h = frf.H(r);
        std::vector<double>& m = magnitudes.emplace_back(size_t(lines));
        for (int k = 0; k < lines; ++k)
            m[size_t(k)] = std::abs(h.C(k));
        colours.push_back(ResponseColours[size_t(r) % std::size(ResponseColours)]);
    }
    W.FrfCharts->SetOverlay(frequency, magnitudes);
    W.FrfCharts->SetOverlayColors(colours);
}

void TAudioFrm::ShowChannelsDialog() {
    TFrfOptions o = Session.FrfOptions();
    std::optional<TChannelTable> table = ChannelTableInUse();
    // A test's are shown as it measures with them, to be read.
    const QString readOnly =
        FTest ? QString("The channels, calibration, estimator and FRF window are the test's "
                        "while it is open: %1. Close the test to change them.")
                    .arg(TModalTest::AxisMessage)
              : QString();
    // Checked against the session's length, rate and padding, whichever
    // measurement is on now, so the options are ready for the FRF.
    auto check = [this](const TFrfOptions& x) {
        TFrfSettings base = Session.FrfSettings();
        if (base.Averaging == avPeakHoldInf) base.Averaging = avLinearInf; // the spectrum's peak hold
        CheckFrfOptions(x, base);
    };
    // A table is checked against the inputs of the device that records.
    TWaveInService* devices = Session.Devices();
    const int inputs =
        devices ? devices->InputChannels(Session.RecordingDevice()) : TChannelTable::MaxChannels;
    auto checkTable = [inputs](const TChannelTable& t) { t.Validate(inputs); };
    if (::ShowChannelsDialog(this, o, table, check, checkTable, readOnly)) SetChannels(o, table);
}

void TAudioFrm::SaveFrf() {
    if (Session.Frf.Averaged() == 0)
        throw std::runtime_error("There is no FRF to save yet: take a capture first.");
    QString path;
    int filter = TSaveDialogs::FrfFilterCsv;
    const bool ok = FServices.RunFrfDialog ? FServices.RunFrfDialog(path, filter)
                                           : TSaveDialogs::RunFrfDialog(this, path, filter);
    if (ok && !path.isEmpty()) SaveFrfTo(path, filter);
}

void TAudioFrm::SaveFrfTo(const QString& path, int filterIndex) {
    if (Session.Frf.Averaged() == 0)
        throw std::runtime_error("There is no FRF to save yet: take a capture first.");
    // A table's responses are named and placed by their rows, as the batch
    // saves them: "4+Y".
    const std::optional<TChannelTable> table = ChannelTableInUse();
    const std::vector<std::string> names =
        table ? table->ResponseNames() : std::vector<std::string>{};
    if (filterIndex == TSaveDialogs::FrfFilterUff) {
        WriteUff(path.toStdString(), Session.Frf,
                 table ? table->Uff() : Session.FrfOptions().Uff());
    } else {
        WriteFrfCsv(path.toStdString(), Session.Frf, names);
    }
    FAverageSaved = true;
}
