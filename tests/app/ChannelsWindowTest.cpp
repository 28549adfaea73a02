// Several channels in the main window: the simulated plate (a hammer, a
// triaxial accelerometer and a single-axis one) measured through a channel
// table made in "Channels and calibration", the response selector, the
// saves of every response, and the table across a restart.
#include "FrmRig.h"

#include "app/ChannelTableEdit.h"
#include "app/FrmChannels.h"
#include "app/ModalView.h"
#include "app/SaveDialogs.h"
#include "charts/FastLineSeries.h"
#include "charts/FrfChartStack.h"
#include "charts/SignalChart.h"
#include "files/UffFunctions.h"
#include "platform/SimulatedPlate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

// Struck at node 7 along +Z; full scale is 250 N on the hammer and
// 5000 m/s^2 on each accelerometer: at 1 V full scale 4 mV/N and
// 0.2 mV/(m/s^2).
constexpr double StrikeX = 0.125, StrikeY = 0.124375;
const char* const PlateCsv = "channel,role,node,direction,sensitivity,unit,volts\n"
                             "1,force,7,+Z,4,N,1\n"
                             "2,response,1,+X,0.2,m/s2,1\n"
                             "3,response,1,+Y,0.2,m/s2,1\n"
                             "4,response,1,+Z,0.2,m/s2,1\n"
                             "5,response,25,+Z,0.2,m/s2,1\n";
const QStringList ResponseItems = {"node 1 +X", "node 1 +Y", "node 1 +Z", "node 25 +Z",
                                   "All responses"};

TChannelTable PlateTable() {
    return TChannelTable::ParseCsv(PlateCsv, "plate");
}

TSimulation QuietPlate() {
    TSimulation s = HammerAndPlate(StrikeX, StrikeY);
    s.NoiseLevel = 1e-5;
    s.FirstStrikeMs = 500;
    s.IntervalMs = 2000;
    return s;
}

template <class T> T* CellOf(TChannelTableEdit* e, int row, int col) {
    return qobject_cast<T*>(e->Grid->cellWidget(row, col));
}

// A row's place and calibration typed in, as the operator does.
void TypeRow(TChannelTableEdit* e, int row, int node, int direction, double sensitivity, int unit) {
    CellOf<QSpinBox>(e, row, TChannelTableEdit::colNode)->setValue(node);
    QComboBox* d = CellOf<QComboBox>(e, row, TChannelTableEdit::colDirection);
    d->setCurrentIndex(d->findData(direction));
    CellOf<QDoubleSpinBox>(e, row, TChannelTableEdit::colSensitivity)->setValue(sensitivity);
    CellOf<QComboBox>(e, row, TChannelTableEdit::colUnit)->setCurrentIndex(unit);
    CellOf<QDoubleSpinBox>(e, row, TChannelTableEdit::colVolts)->setValue(1);
}

// The plate's table made in the dialog from the two-channel one it opens
// with: the response removed, a triaxial sensor and a single-axis one added.
void MakePlateTable(TFrmChannels* d) {
    d->GroupTable->setChecked(true);
    TChannelTableEdit* e = d->EditTable;
    ASSERT_EQ(e->Grid->rowCount(), 2); // the options' force and response
    e->Grid->selectRow(1);
    e->ButtonRemoveRow->click();
    TypeRow(e, 0, 7, 3, 4, 0);
    e->ButtonAddTriaxial->click();
    ASSERT_EQ(e->Grid->rowCount(), 4);
    for (int row = 1; row <= 3; ++row) {
        // on consecutive channels after the force, +X, +Y, +Z
        EXPECT_EQ(CellOf<QSpinBox>(e, row, TChannelTableEdit::colChannel)->value(), row + 1);
        EXPECT_EQ(CellOf<QComboBox>(e, row, TChannelTableEdit::colDirection)->currentData(), row);
        TypeRow(e, row, 1, row, 0.2, 2);
    }
    e->ButtonAddRow->click();
    TypeRow(e, 4, 25, 3, 0.2, 2);
}

// |H| as the chart draws it, line 1 on.
std::vector<double> Drawn(const TVec& h, bool decibels) {
    std::vector<double> abs, y;
    for (int k = 1; k < h.Length(); ++k)
        abs.push_back(std::abs(h.C(k)));
    TFrfChartStack::MagnitudeValues(abs, decibels, y);
    return y;
}

// The chart's dB come from a vectorised logarithm: equal to rounding.
void ExpectSameCurve(const std::vector<double>& shown, const std::vector<double>& expected) {
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t k = 0; k < shown.size(); ++k)
        if (!std::isnan(expected[k])) {
            ASSERT_NEAR(shown[k], expected[k], 1e-12 * (1 + std::fabs(expected[k])))
                << "line " << k + 1;
        }
}

} // namespace

// The plate measured through the table made in the dialog: four responses
// per hit; the selector puts each one's |H| and its signal on show, "All
// responses" every |H| at once, and the modes name their response.
TEST(ChannelsWindow, PlateMeasuredThroughATableMadeInTheDialog) {
    FrmRig rig(QuietPlate());
    TAudioFrm& f = rig.Create();
    f.SelectMeasurement(mtFrf);
    EXPECT_FALSE(f.W.PanelResponse->isVisibleTo(&f)); // one response so far
    WhenModal<TFrmChannels>([](TFrmChannels* d) {
        MakePlateTable(d);
        d->ButtonOk->click();
    });
    f.W.ChannelsAndCalibration1->trigger();
    ASSERT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("\n").toStdString();
    ASSERT_EQ(f.ChannelTableInUse(), PlateTable());
    ASSERT_EQ(f.Session.ResponseCount(), 4);

    Strike(rig, f, 3);
    const TFrfEstimator& frf = f.Session.Frf;
    ASSERT_EQ(frf.Averaged(), 3);
    ASSERT_TRUE(f.W.PanelResponse->isVisibleTo(&f));
    QStringList items;
    for (int i = 0; i < f.W.ComboResponse->count(); ++i)
        items << f.W.ComboResponse->itemText(i);
    EXPECT_EQ(items, ResponseItems);

    const bool db = f.W.FrfCharts->Decibels();
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        emit f.W.ComboResponse->activated(r);
        EXPECT_EQ(f.ShownResponse(), r);
        ExpectSameCurve(f.W.FrfCharts->MagnitudeSeries()->YValues(), Drawn(frf.H(r), db));
        const std::vector<double>& coherence = f.W.FrfCharts->CoherenceSeries()->YValues();
        ASSERT_EQ(int(coherence.size()), frf.Coherence(r).Length() - 1);
        for (int k = 1; k < frf.Coherence(r).Length(); ++k)
            ASSERT_DOUBLE_EQ(coherence[size_t(k - 1)], frf.Coherence(r)[k]);
        // The time area: the force and this response, in m/s^2 (5000 per 100 %).
        const TVec& raw = f.Session.RawResponse(r);
        const std::vector<double>& y = f.W.SeriesResponse->YValues();
        ASSERT_EQ(int(y.size()), raw.Length());
        for (int i = 0; i < raw.Length(); i += 97)
            ASSERT_NEAR(y[size_t(i)], raw[i] * 50, 1e-9 * (1 + std::fabs(raw[i] * 50)));
        EXPECT_EQ(f.W.FrfCharts->OverlayCount(), 0);
        EXPECT_EQ(f.W.SignalChartForce->RightAxis().TitleCaption(),
                  QString("Response %1 (m/s^2)").arg(ResponseItems[r]));
    }
    // The responses differ: the selector's choice shows.
    EXPECT_NE(Drawn(frf.H(0), db), Drawn(frf.H(2), db));

    // HARKON_PICTURES names a folder: the window on the triaxial's +Y goes
    // there as several-channels.png (the README's picture).
    const QString pictures = qEnvironmentVariable("HARKON_PICTURES");
    if (!pictures.isEmpty()) {
        emit f.W.ComboResponse->activated(1);
        // Larger than the offscreen screen, which a window on it keeps to.
        f.hide();
        f.setAttribute(Qt::WA_DontShowOnScreen);
        f.resize(1500, 850);
        f.show();
        QCoreApplication::processEvents();
        rig.Advance(20);
        EXPECT_TRUE(f.grab().save(pictures + "/several-channels.png"));
    }

    emit f.W.ComboResponse->activated(4);
    EXPECT_EQ(f.ShownResponse(), TAudioFrm::AllResponses);
    ASSERT_EQ(f.W.FrfCharts->OverlayCount(), 4);
    for (int r = 0; r < 4; ++r)
        ExpectSameCurve(f.W.FrfCharts->OverlayValues(r), Drawn(frf.H(r), db));
    // A new capture keeps the choice.
    Strike(rig, f, 1);
    EXPECT_EQ(f.W.ComboResponse->currentText(), "All responses");
    EXPECT_EQ(f.W.FrfCharts->OverlayCount(), 4);

    // The modal view fits the average's four FRFs, each at its row's node.
    f.W.PopupMenuMeasurement->actions()[2]->trigger();
    ASSERT_TRUE(f.ModalShown()) << rig.messages.Texts.join("\n").toStdString();
    const TFrfSet& set = f.W.ModalView->Session().FrfSet();
    ASSERT_EQ(set.Frfs().size(), 4u);
    const int nodes[] = {1, 1, 1, 25}, directions[] = {1, 2, 3, 3};
    for (size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(set.Frfs()[r].ResponseNode, nodes[r]);
        EXPECT_EQ(set.Frfs()[r].ResponseDirection, directions[r]);
        EXPECT_EQ(set.Frfs()[r].ReferenceNode, 7);
    }
    f.W.PopupMenuMeasurement->actions()[1]->trigger(); // back to the FRF

    // The modes of the fit of all four, each naming the response it is read from.
    ASSERT_FALSE(f.Modes().empty());
    ASSERT_EQ(f.W.TableModes->columnCount(), 5);
    for (int i = 0; i < int(f.Modes().size()); ++i)
        EXPECT_EQ(f.W.TableModes->item(i, 4)->text(), ResponseItems[f.Modes()[size_t(i)].Response])
            << "mode " << i + 1;
}

// An accelerometer and a microphone in one table: each mode's |H| carries
// the unit of the response it is read from, the header none.
TEST(ChannelsWindow, ModesOfResponsesInDifferentUnitsSayTheirOwn) {
    FrmRig rig(QuietPlate());
    TAudioFrm& f = rig.Create();
    f.SelectMeasurement(mtFrf);
    f.SetChannelTable(TChannelTable::ParseCsv("channel,role,node,direction,sensitivity,unit\n"
                                              "1,force,7,+Z,4,N\n"
                                              "4,response,1,+Z,0.2,m/s2\n"
                                              "5,response,25,+Z,0.2,Pa\n",
                                              "mixed"));
    Strike(rig, f, 2);
    f.WaitForLiveFit();
    rig.Advance(10);
    ASSERT_FALSE(f.Modes().empty());
    EXPECT_EQ(f.W.TableModes->horizontalHeaderItem(3)->text(), "|H|");
    const QString units[] = {"(m/s^2)/N", "Pa/N"};
    for (int i = 0; i < int(f.Modes().size()); ++i)
        EXPECT_TRUE(f.W.TableModes->item(i, 3)->text().endsWith(
            " " + units[f.Modes()[size_t(i)].Response]))
            << f.W.TableModes->item(i, 3)->text().toStdString();
}

// A table that cannot measure is refused inside the dialog, which stays open
// naming the row; Cancel then leaves the two channels as they were.
TEST(ChannelsWindow, DialogRefusesABadTableNamingTheRow) {
    FrmRig rig(QuietPlate());
    TAudioFrm& f = rig.Create();
    f.SelectMeasurement(mtFrf);
    const struct {
        const char* Name;
        std::function<void(TChannelTableEdit*)> Spoil;
        const char* Says;
    } cases[] = {
        {"a channel the device lacks",
         [](TChannelTableEdit* e) {
             e->ButtonAddRow->click(); // channel 6 of 5
             TypeRow(e, 5, 30, 3, 0.2, 2);
         },
         "Row 6 (channel 6)"},
        {"two forces",
         [](TChannelTableEdit* e) {
             QComboBox* role = CellOf<QComboBox>(e, 4, TChannelTableEdit::colRole);
             role->setCurrentIndex(role->findData(int(crForce)));
         },
         "Row 5 (channel 5)"},
        {"one row not calibrated",
         [](TChannelTableEdit* e) {
             CellOf<QDoubleSpinBox>(e, 2, TChannelTableEdit::colSensitivity)->setValue(0);
         },
         "Row 3 (channel 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WhenModal<TFrmChannels>([&c](TFrmChannels* d) {
            MakePlateTable(d);
            c.Spoil(d->EditTable);
            d->ButtonOk->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_TRUE(d->LabelProblem->isVisibleTo(d));
            EXPECT_TRUE(d->LabelProblem->text().startsWith(c.Says))
                << d->LabelProblem->text().toStdString();
            d->ButtonCancel->click();
        });
        f.W.ChannelsAndCalibration1->trigger();
        EXPECT_FALSE(f.ChannelTableInUse().has_value());
        EXPECT_EQ(f.Session.ResponseCount(), 1);
    }
    // A triaxial sensor that would run past the last channel adds nothing
    // and says why.
    WhenModal<TFrmChannels>([](TFrmChannels* d) {
        d->GroupTable->setChecked(true);
        TChannelTableEdit* e = d->EditTable;
        CellOf<QSpinBox>(e, 1, TChannelTableEdit::colChannel)->setValue(31);
        e->ButtonAddTriaxial->click();
        EXPECT_EQ(e->Grid->rowCount(), 2);
        EXPECT_TRUE(d->LabelProblem->text().contains("channel 32"))
            << d->LabelProblem->text().toStdString();
        d->ButtonCancel->click();
    });
    f.W.ChannelsAndCalibration1->trigger();
}

// The FRF saves carry every response, named and placed by its row, as the
// batch writes them; the audio save every channel.
TEST(ChannelsWindow, SavesWriteEveryResponse) {
    FrmRig rig(QuietPlate());
    TAudioFrm& f = rig.Create();
    f.SelectMeasurement(mtFrf);
    f.SetChannelTable(PlateTable());
    Strike(rig, f, 2);
    // The table confirmed as it is, even while recording, keeps the average.
    f.W.BtnMonitor->click();
    const uint32_t averaged = f.Session.Frf.Averaged();
    EXPECT_NO_THROW(f.SetChannels(f.Session.FrfOptions(), PlateTable()));
    EXPECT_EQ(f.Session.Frf.Averaged(), averaged);
    f.W.BtnMonitor->click();
    ASSERT_EQ(f.Session.Frf.Averaged(), 2);

    f.SaveFrfTo(rig.File("h.csv"), TSaveDialogs::FrfFilterCsv);
    std::ifstream csv(rig.File("h.csv").toStdString());
    std::string header;
    std::getline(csv, header);
    for (const char* name : {"1+X", "1+Y", "1+Z", "25+Z"}) {
        for (const char* column : {"real_", "imag_", "coherence_"})
            EXPECT_NE(header.find(column + std::string(name)), std::string::npos) << header;
    }

    f.SaveAudioTo(rig.File("c.wav"));
    SF_INFO info{};
    SNDFILE* wav = sf_open(rig.File("c.wav").toLocal8Bit().constData(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr) << sf_strerror(nullptr);
    sf_close(wav);
    EXPECT_EQ(info.channels, 5);
    EXPECT_EQ(info.frames, f.Session.RawResponse(3).Length());

    f.SaveFrfTo(rig.File("h.uff"), TSaveDialogs::FrfFilterUff);
    std::ifstream uff(rig.File("h.uff").toStdString(), std::ios::binary);
    const std::vector<TUffFunction> frfs = ReadUffFunctions(uff, 4);
    ASSERT_EQ(frfs.size(), 4u);
    const int nodes[] = {1, 1, 1, 25}, directions[] = {1, 2, 3, 3};
    for (size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(frfs[r].ResponseNode, nodes[r]);
        EXPECT_EQ(frfs[r].ResponseDirection, directions[r]);
        EXPECT_EQ(frfs[r].ReferenceNode, 7);
        ASSERT_EQ(int(frfs[r].Points()), f.Session.Frf.H(int(r)).Length());
        EXPECT_NEAR(std::abs(frfs[r].Values[100] - f.Session.Frf.H(int(r)).C(100)), 0,
                    1e-4 * std::abs(f.Session.Frf.H(int(r)).C(100)));
    }
}

// The table is kept with the settings and back at the next start; one that
// no longer makes sense is dropped with the reason, and the FRF measures
// the two channels of the options.
TEST(ChannelsWindow, TableSurvivesARestart) {
    FrmRig rig(QuietPlate());
    {
        TAudioFrm& f = rig.Create();
        f.SelectMeasurement(mtFrf);
        f.SetChannelTable(PlateTable());
        f.close();
    }
    rig.messages.Texts.clear();
    {
        TAudioFrm& again = rig.Create();
        EXPECT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("\n").toStdString();
        EXPECT_EQ(again.Session.Measurement(), mtFrf);
        EXPECT_EQ(again.ChannelTableInUse(), PlateTable());
        EXPECT_EQ(again.Session.ResponseCount(), 4);
        // Back to the two channels: nothing is kept for the next start.
        again.SetChannelTable(std::nullopt);
        again.close();
        EXPECT_EQ(rig.Store()->value("FRF channel table").toString(), "");
    }

    const struct {
        const char* Name;
        QString Stored;
        const char* Says;
    } damaged[] = {
        {"no response", "channel,role,node,direction,sensitivity,unit,volts\n1,force,7,+Z,,N,1\n",
         "response"},
        {"not a table", "hello", "The stored channel table"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.Name);
        rig.frm.reset();
        rig.Store()->setValue("FRF channel table", c.Stored);
        rig.messages.Texts.clear();
        TAudioFrm& f = rig.Create();
        ASSERT_EQ(rig.messages.Texts.size(), 1);
        EXPECT_TRUE(rig.messages.Texts[0].startsWith("The stored channel table was dropped"));
        EXPECT_TRUE(rig.messages.Texts[0].contains(c.Says)) << rig.messages.Texts[0].toStdString();
        EXPECT_EQ(f.Session.Measurement(), mtFrf);
        EXPECT_FALSE(f.ChannelTableInUse().has_value());
        EXPECT_EQ(f.Session.ResponseCount(), 1);
    }
}
