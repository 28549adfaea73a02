// Poles picked by hand from the stabilisation diagram: a fit of picked poles
// with the diagram in hand is the fit the diagram's own choice gives, a click
// on a picked pole drops its mode and a click on its marker brings it back
// unchanged, and a pick of the same mode at another order replaces it.
#include "modal/ModalSession.h"

#include "modal/Beam.h"
#include "modal/ModalFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TFitSettings BeamBand() {
    TFitSettings s;
    s.BandLow = 20;
    s.BandHigh = 550;
    return s;
}

// What a user reads of a fit: the modes table and the shapes.
std::string Table(const TModalFit& fit) {
    return ModesCsvText(fit) + ShapesCsvText(fit);
}

// Chart-like scales: a 1000 pixel wide plot of 20..550 Hz, 400 pixels of 66 orders.
constexpr double PerHz = 1000.0 / 530, PerOrder = 400.0 / 66, Reach = 10;

TEST(PolePickTest, PickedPolesFitWithTheDiagramInHandAsTheAutomaticChoice) {
    const TFrfSet set = TBeam().Frfs();
    const TModalFit automatic(set, BeamBand());
    ASSERT_EQ(automatic.Modes().size(), 4u);
    TFitSettings picked = BeamBand();
    for (const TFittedMode& m : automatic.Modes()) {
        ASSERT_GE(m.DiagramPole, 0);
        picked.Poles.push_back(m.DiagramPole);
    }
    std::reverse(picked.Poles.begin(), picked.Poles.end()); // any order
    const TModalFit again(set, picked, automatic.SharedStability());
    EXPECT_EQ(&again.Stability(), &automatic.Stability()) << "the diagram is shared, not remade";
    EXPECT_EQ(Table(again), Table(automatic));
    for (std::size_t r = 0; r < 4; ++r)
        EXPECT_GT(again.Modes()[r].Quality, 0.99) << "mode " << r + 1;

    // A diagram of another band or order is refused, as is a pole it lacks.
    TFitSettings other = picked;
    other.BandHigh = 500;
    EXPECT_THROW(TModalFit(set, other, automatic.SharedStability()), std::runtime_error);
    other = picked;
    other.MaxOrder = 40;
    EXPECT_THROW(TModalFit(set, other, automatic.SharedStability()), std::runtime_error);
    other = picked;
    other.Poles.push_back(int(automatic.Stability().Poles().size()));
    EXPECT_THROW(TModalFit(set, other, automatic.SharedStability()), std::runtime_error);
}

TEST(PolePickTest, ClickingAPickedPoleDropsItsModeAndClickingItsMarkerBringsItBack) {
    TModalSession session;
    session.SetFrfSet(TBeam().Frfs());
    session.SetBand(20, 550);
    ASSERT_EQ(session.Fit()->Modes().size(), 4u);
    const std::string before = Table(*session.Fit());
    const TStabilityPole second = session.Diagram()->Poles()[session.Picks()[1]];

    // A click a few pixels off the picked pole's marker still hits it.
    EXPECT_EQ(session.Click(second.Frequency + 3 / PerHz, second.Order - 2 / PerOrder, PerHz,
                            PerOrder, Reach),
              TPolePicker::pcRemoved);
    ASSERT_EQ(session.Fit()->Modes().size(), 3u);
    for (const TFittedMode& m : session.Fit()->Modes())
        EXPECT_GT(std::abs(m.Frequency - second.Frequency), 0.1 * second.Frequency);

    EXPECT_EQ(session.Click(second.Frequency, second.Order, PerHz, PerOrder, Reach),
              TPolePicker::pcAdded);
    EXPECT_EQ(Table(*session.Fit()), before);
    // Far from every marker a click picks nothing and changes nothing.
    EXPECT_EQ(session.Click(300, 70, PerHz, PerOrder, Reach), TPolePicker::pcNothing);
    EXPECT_EQ(Table(*session.Fit()), before);
}

TEST(PolePickTest, APoleOfAPickedModeAtAnotherOrderTakesItsPlace) {
    TModalSession session;
    session.SetFrfSet(TBeam().Frfs());
    session.SetBand(20, 550);
    const auto& poles = session.Diagram()->Poles();
    const int first = session.Picks()[0];
    // The same mode's stable pole some orders lower, on the chain the pick ends.
    int lower = poles[first].Previous;
    for (int i = 0; i < 3 && lower >= 0 && poles[lower].Previous >= 0; ++i)
        lower = poles[lower].Previous;
    ASSERT_GE(lower, 0);
    ASSERT_GE(poles[lower].Stable, 1);
    EXPECT_EQ(session.Click(poles[lower].Frequency, poles[lower].Order, PerHz, PerOrder, Reach),
              TPolePicker::pcAdded);
    ASSERT_EQ(session.Picks().size(), 4u) << "one mode, one pick";
    EXPECT_TRUE(std::count(session.Picks().begin(), session.Picks().end(), lower));
    EXPECT_NEAR(session.Fit()->Modes()[0].Frequency, poles[first].Frequency,
                0.01 * poles[first].Frequency);
}

// Picks made by hand survive a new diagram: a narrower band keeps those of
// its modes inside it (the others are counted as lost), a lower order keeps
// them all, each on the new diagram's pole of its mode. With every pick
// dropped by hand the fit has no mode, not the automatic ones; Auto brings
// them back and is followed on the next change.
TEST(PolePickTest, HandPicksStayPickedWhenTheDiagramIsMadeAgain) {
    TModalSession session;
    session.SetFrfSet(TBeam().Frfs());
    session.SetBand(20, 550);
    ASSERT_EQ(session.Fit()->Modes().size(), 4u);
    std::vector<double> f;
    for (const TFittedMode& m : session.Fit()->Modes())
        f.push_back(m.Frequency);
    // Drop the second mode by hand: modes 1, 3 and 4 stay picked.
    const TStabilityPole second = session.Diagram()->Poles()[session.Picks()[1]];
    ASSERT_EQ(session.Click(second.Frequency, second.Order, PerHz, PerOrder, Reach),
              TPolePicker::pcRemoved);
    EXPECT_TRUE(session.PickedByHand());

    auto frequencies = [&] {
        std::vector<double> out;
        for (const TFittedMode& m : session.Fit()->Modes())
            out.push_back(m.Frequency);
        return out;
    };
    session.SetMaxOrder(48);
    ASSERT_EQ(frequencies().size(), 3u);
    EXPECT_EQ(session.LostPicks(), 0);
    const int kept[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(frequencies()[i], f[kept[i]], 0.002 * f[kept[i]]) << i;

    // 20..300 Hz holds modes 1 and 3 of the three picked; mode 4 is lost.
    ASSERT_GT(f[3], 300);
    session.SetBand(20, 300);
    ASSERT_EQ(frequencies().size(), 2u);
    EXPECT_EQ(session.LostPicks(), 1);
    EXPECT_NEAR(frequencies()[0], f[0], 0.002 * f[0]);
    EXPECT_NEAR(frequencies()[1], f[2], 0.002 * f[2]);

    // Every pick dropped: no modes.
    while (!session.Picks().empty()) {
        const TStabilityPole p = session.Diagram()->Poles()[session.Picks()[0]];
        ASSERT_EQ(session.Click(p.Frequency, p.Order, PerHz, PerOrder, Reach),
                  TPolePicker::pcRemoved);
    }
    EXPECT_TRUE(session.Fit()->Modes().empty());

    session.AutoPick();
    EXPECT_FALSE(session.PickedByHand());
    EXPECT_EQ(frequencies().size(), 3u); // 20..300 Hz: modes 1 to 3
    session.SetBand(20, 550);
    EXPECT_EQ(frequencies().size(), 4u);
    EXPECT_EQ(session.LostPicks(), 0);
}

TEST(PolePickTest, SnapFindsTheNearestMarkerOfAClassWithinReach) {
    const TModalFit fit(TBeam().Frfs(), BeamBand());
    const TStabilisation& d = fit.Stability();
    const int pick = fit.Modes()[2].DiagramPole;
    const TStabilityPole& p = d.Poles()[pick];
    EXPECT_EQ(d.Snap(p.Frequency, p.Order, PerHz, PerOrder, Reach, 1), pick);
    // Half a reach away along the frequency axis it is still the nearest.
    EXPECT_EQ(d.Snap(p.Frequency + 0.5 * Reach / PerHz, p.Order, PerHz, PerOrder, Reach, 3), pick);
    EXPECT_EQ(d.Snap(p.Frequency + 2 * Reach / PerHz, 999, PerHz, PerOrder, Reach, 1), -1);
}

TEST(PolePickTest, ASettingTheDataCannotTakeChangesNothing) {
    TModalSession session;
    session.SetFrfSet(TBeam().Frfs());
    session.SetBand(20, 550);
    const std::string before = Table(*session.Fit());
    const auto diagram = session.Diagram();
    EXPECT_THROW(session.SetBand(700, 800), std::runtime_error);
    EXPECT_THROW(session.SetBand(100, 105), std::runtime_error);
    EXPECT_THROW(session.SetMaxOrder(33), std::runtime_error);
    EXPECT_THROW(session.SetPicks({-1}), std::runtime_error);
    EXPECT_EQ(session.Diagram(), diagram);
    EXPECT_EQ(session.Settings().BandHigh, 550);
    EXPECT_EQ(Table(*session.Fit()), before);
    EXPECT_THROW(TModalSession().SetFrfSet(TFrfSet()), std::runtime_error);
}

} // namespace
