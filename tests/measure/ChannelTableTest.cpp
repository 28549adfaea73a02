// The channel table: which input is the force and which are responses, where
// each measures and how it is calibrated. Today's two channels must come out
// with exactly today's numbers, and every table that cannot measure is
// refused with one message naming the row.
#include "measure/ChannelTable.h"

#include "common/ErrorOf.h"
#include "common/TempFolder.h"
#include "measure/FrfOptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Force on 1, two accelerometers, an unused input: a table that works.
TChannelTable Rig() {
    // Force row first, two responses with different units and volts, and an unused row with no
    // node or sensitivity. Since the unused row is skipped by the calibrate-all-or-none rule, this
    // table passes Validate with 4 device channels and fails with 2 only on row 3.
    TChannelTable t;
    // Each row reads: channel, role, node, direction, sensitivity (mV per unit), unit, volts at
    // full scale. The direction is a signed axis number: 3 is +Z and -1 is -X, as the CSV text
    // further down shows.
    t.Rows = {
        {1, crForce, 1, 3, 2.25, cuNewton, 10},
        {2, crResponse, 2, 3, 100.0, cuG, 10},
        {3, crResponse, 3, -1, 10.2, cuMetrePerSecond2, 5},
        {4, crUnused, std::nullopt, 3, std::nullopt, cuG, 1},
    };
    return t;
}

TEST(ChannelTable, TwoChannelsGiveTodaysCalibrationExactly) {
    TFrfOptions calibrated;
    calibrated.ForceChannel = chRight;
    calibrated.Calibration = {2.25, 98.7, ruG, 10, 5};
    calibrated.ResponseNode = 4;
    calibrated.ResponseDirection = -2;
    calibrated.ReferenceNode = 9;
    TFrfOptions pressure;
    pressure.Calibration = {1.1, 50, ruPascal, 2, 1};
    // Defaults, a right-hand force with a reversed response direction and another reference node,
    // and a pressure response: each must map onto a two-row table that validates against a
    // 2-channel device.
    for (const TFrfOptions& o : {TFrfOptions{}, calibrated, pressure}) {
        const TChannelTable t = TChannelTable::FromFrfOptions(o);
        SCOPED_TRACE(t.CsvText());
        EXPECT_NO_THROW(t.Validate(2));
        ASSERT_EQ(t.Responses().size(), 1u);
        const TChannelRow& f = *t.Force();
        const TChannelRow& r = *t.Responses()[0];
        // The force takes channel 2 only when the options say chRight, otherwise 1. The response
        // takes the other one, so 3 - 1 = 2 and 3 - 2 = 1.
        EXPECT_EQ(f.Channel, o.ForceChannel == chRight ? 2 : 1);
        EXPECT_EQ(r.Channel, 3 - f.Channel);
        EXPECT_EQ(t.ChannelsUsed(), 2);
        // The force row carries the reference point and the response row carries the response
        // point, so both pairs come straight from the options.
        EXPECT_EQ(std::pair(*f.Node, f.Direction),
                  std::pair(o.ReferenceNode, o.ReferenceDirection));
        EXPECT_EQ(std::pair(*r.Node, r.Direction), std::pair(o.ResponseNode, o.ResponseDirection));
        // Calibration(r) rebuilds the options' calibration from the force row and the given
        // response row, so converting to a table and back loses nothing.
        EXPECT_EQ(t.Calibration(r), o.Calibration);
        // Bit for bit: the FRF of one response must not move by a rounding.
        EXPECT_EQ(f.UnitsPerPercent(), o.Calibration.ForceUnitsPerPercent());
        // EXPECT_EQ rather than EXPECT_DOUBLE_EQ: the table must compute the same doubles as the
        // old calibration path.
        EXPECT_EQ(r.UnitsPerPercent(), o.Calibration.ResponseUnitsPerPercent());
    }
    // Uncalibrated inputs stay in percent of full scale.
    EXPECT_EQ(TChannelTable::FromFrfOptions({}).Rows[0].Sensitivity, std::nullopt);
}

TEST(ChannelTable, UnitsPerPercentFollowsTheSensor) {
    // 1 % of a 10 V input is 0.1 V: 44.4 N through 2.25 mV/N, 1 g = 9.80665
    // m/s² through 100 mV/g; 0.05 V through 10.2 mV/(m/s²) is 4.9 m/s².
    const TChannelTable t = Rig();
    // Volts at full scale divided by 100 give volts per percent, which times 1000 over the
    // mV-per-unit sensitivity gives units per percent: 10 V gives 100 mV, and 100 / 2.25 = 44.44
    // N.
    EXPECT_DOUBLE_EQ(t.Rows[0].UnitsPerPercent(), 100.0 / 2.25);
    // A g sensor's result comes out in m/s²: 100 mV over 100 mV/g is 1 g, reported as
    // kStandardGravity.
    EXPECT_DOUBLE_EQ(t.Rows[1].UnitsPerPercent(), kStandardGravity);
    EXPECT_DOUBLE_EQ(t.Rows[2].UnitsPerPercent(), 50.0 / 10.2);
    // With no sensitivity the factor is exactly 1, so samples stay in percent of full scale.
    EXPECT_EQ(t.Rows[3].UnitsPerPercent(), 1.0);
}

// Each case edits a fresh Rig and names the one change that makes it fail, so the expected text
// tests both the rule and which row the message blames.
TEST(ChannelTable, RefusesWhatCannotMeasureNamingTheRow) {
    using TEdit = std::function<void(TChannelTable&)>;
    const struct {
        const char* what;
        TEdit edit;
        // Passed to Validate as the number of inputs the device has; the "channel 33" case raises
        // it to 40 so only the 1..32 range can fail.
        int deviceChannels;
        TRovingKind roving;
        const char* message;
    } cases[] = {
        {"two forces",
         [](TChannelTable& t) { t.Rows[2].Role = crForce, t.Rows[2].Unit = cuNewton; }, 4, rkNone,
         "Row 3 (channel 3): a second force channel (the first is row 1): one hammer, one force "
         "channel"},
        {"no force", [](TChannelTable& t) { t.Rows[0].Role = crUnused; }, 4, rkNone,
         "No channel measures the force: give one row the role force"},
        {"no response", [](TChannelTable& t) { t.Rows[1].Role = t.Rows[2].Role = crUnused; }, 4,
         rkNone, "No channel measures a response: give at least one row the role response"},
        {"device lacks it", [](TChannelTable&) {}, 2, rkNone,
         "Row 3 (channel 3): the device has 2 input channels"},
        {"channel 0", [](TChannelTable& t) { t.Rows[1].Channel = 0; }, 4, rkNone,
         "Row 2 (channel 0): the channel must be from 1 to 32"},
        {"channel 33", [](TChannelTable& t) { t.Rows[3].Channel = 33; }, 40, rkNone,
         "Row 4 (channel 33): the channel must be from 1 to 32"},
        {"channel twice", [](TChannelTable& t) { t.Rows[3].Channel = 2; }, 4, rkNone,
         "Row 4 (channel 2): the channel is already on row 2"},
        {"axis twice at a node",
         [](TChannelTable& t) { t.Rows[2].Node = 2, t.Rows[2].Direction = -3; }, 4, rkNone,
         "Row 3 (channel 3): node 2 already has a response along Z (row 2)"},
        {"axis twice at the roving point",
         [](TChannelTable& t) {
             // Both responses lose their nodes and row 3 is turned to +Z like row 2. Under
             // rkResponse empty nodes are allowed, so the only fault left is two responses along Z
             // at the roving point.
             t.Rows[1].Node = t.Rows[2].Node = std::nullopt, t.Rows[2].Direction = 3;
         },
         4, rkResponse,
         "Row 3 (channel 3): the roving point already has a response along Z (row 2)"},
        {"sensitivity 0", [](TChannelTable& t) { t.Rows[1].Sensitivity = 0.0; }, 4, rkNone,
         "Row 2 (channel 2): the sensitivity must be above 0 mV/g, not 0"},
        {"sensitivity below 0", [](TChannelTable& t) { t.Rows[0].Sensitivity = -2.5; }, 4, rkNone,
         "Row 1 (channel 1): the sensitivity must be above 0 mV/N, not -2.5"},
        {"volts 0", [](TChannelTable& t) { t.Rows[2].VoltsFullScale = 0; }, 4, rkNone,
         "Row 3 (channel 3): the input's volts at full scale must be above 0, not 0"},
        {"unknown role", [](TChannelTable& t) { t.Rows[3].Role = TChannelRole(7); }, 4, rkNone,
         "Row 4 (channel 4): unknown role: use force, response or unused"},
        {"unknown unit", [](TChannelTable& t) { t.Rows[1].Unit = TChannelUnit(9); }, 4, rkNone,
         "Row 2 (channel 2): unknown unit: use N, g, m/s2 or Pa"},
        {"unknown direction", [](TChannelTable& t) { t.Rows[1].Direction = 4; }, 4, rkNone,
         "Row 2 (channel 2): the direction must be +X, -X, +Y, -Y, +Z or -Z"},
        {"force in g", [](TChannelTable& t) { t.Rows[0].Unit = cuG; }, 4, rkNone,
         "Row 1 (channel 1): a force is measured in N, not g"},
        {"response in N", [](TChannelTable& t) { t.Rows[2].Unit = cuNewton; }, 4, rkNone,
         "Row 3 (channel 3): a response is measured in g, m/s2 or Pa, not N"},
        {"node missing", [](TChannelTable& t) { t.Rows[1].Node.reset(); }, 4, rkNone,
         "Row 2 (channel 2): the response needs a node"},
        {"fixed end's node missing in a test", [](TChannelTable& t) { t.Rows[0].Node.reset(); }, 4,
         rkResponse,
         "Row 1 (channel 1): the force needs a node: only the roving end's node is left empty"},
        {"node 0", [](TChannelTable& t) { t.Rows[0].Node = 0; }, 4, rkNone,
         "Row 1 (channel 1): node 0 is outside 1..999999999"},
        {"calibrated in part", [](TChannelTable& t) { t.Rows[2].Sensitivity.reset(); }, 4, rkNone,
         "Row 3 (channel 3): calibrate every channel or none: row 2 has a sensitivity, row 3 has "
         "none"},
    };
    // Rig is rebuilt for every case so one case's edit never leaks into the next.
    for (const auto& c : cases) {
        TChannelTable t = Rig();
        c.edit(t);
        EXPECT_EQ(ErrorOf([&] { t.Validate(c.deviceChannels, c.roving); }), c.message) << c.what;
    }
}

TEST(ChannelTable, OnlyTheRovingEndMayLeaveItsNodeEmpty) {
    TChannelTable hammer = Rig();
    hammer.Rows[0].Node.reset();
    // With a roving hammer the force's node may stay empty, but the same table is refused when
    // nothing roves or when the response roves.
    EXPECT_NO_THROW(hammer.Validate(4, rkHammer));
    EXPECT_NE(ErrorOf([&] { hammer.Validate(4, rkNone); }), "(no error)");
    EXPECT_NE(ErrorOf([&] { hammer.Validate(4, rkResponse); }), "(no error)");
    // A roving triaxial accelerometer beside a fixed reference sensor.
    TChannelTable accelerometer = Rig();
    accelerometer.Rows[1].Node.reset();
    // With a roving response, the response node may be empty while the force keeps its node 1.
    EXPECT_NO_THROW(accelerometer.Validate(4, rkResponse));
    // An unused input may be anything, and lie beyond a smaller device.
    TChannelTable spare = Rig();
    // Every field here would be refused on a used row: negative node, direction 0, negative
    // sensitivity, unknown unit, zero volts. Channel 30 also lies past a 3-channel device, yet the
    // row passes because it is unused.
    spare.Rows[3] = {30, crUnused, -5, 0, -1.0, TChannelUnit(9), 0};
    EXPECT_NO_THROW(spare.Validate(3));
}

TEST(ChannelTable, AddsATriaxialSensorInOneStep) {
    TChannelTable t = Rig();
    // The unused row on channel 4 is dropped so the sensor's first channel is free.
    t.Rows.pop_back();
    TChannelRow sensor;
    sensor.Channel = 4;
    sensor.Node = 12;
    sensor.Unit = cuG;
    sensor.VoltsFullScale = 10;
    // One call appends three response rows on consecutive channels from sensor.Channel, with
    // directions +X, +Y, +Z and one sensitivity each. Node, unit and volts are copied from the
    // template row.
    t.AddTriaxial(sensor, {101.0, 99.5, 97.25});
    ASSERT_EQ(t.Rows.size(), 6u);
    for (int axis = 0; axis < 3; ++axis) {
        const TChannelRow& r = t.Rows[3 + axis];
        EXPECT_EQ(r, (TChannelRow{4 + axis, crResponse, 12, axis + 1,
                                  std::array{101.0, 99.5, 97.25}[axis], cuG, 10}));
    }
    // Channels now reach 6, so a 6-channel device is the smallest that validates.
    EXPECT_NO_THROW(t.Validate(6));
    EXPECT_EQ(t.ChannelsUsed(), 6);
    // Refused whole: nothing is added when one channel is taken or missing.
    const TChannelTable before = t;
    // Channel 6 is already held by the Z axis just added, so a sensor starting there collides on
    // its first channel.
    sensor.Channel = 6;
    EXPECT_EQ(ErrorOf([&] {
                  t.AddTriaxial(sensor, {1.0, 1.0, 1.0});
              }),
              "A triaxial sensor from channel 6 needs channel 6, which is already in the table");
    // Starting at 31 needs channels 31, 32 and 33, and 33 is past the 1..32 limit.
    sensor.Channel = 31;
    EXPECT_EQ(ErrorOf([&] {
                  t.AddTriaxial(sensor, {1.0, 1.0, 1.0});
              }),
              "A triaxial sensor from channel 31 needs channels 31 to 33 within 1..32");
    // Both refusals leave the table exactly as it was, with no partial rows added.
    EXPECT_EQ(t, before);
}

TEST(ChannelTable, ReadsCsvAsASpreadsheetWritesIt) {
    // Any column order and case, spaces, CRLF, a byte-order mark, blank
    // lines, no volts column, no sensitivity (uncalibrated), an empty
    // roving node, an unused row with only its channel and role.
    const std::string csv = "\xEF\xBB\xBF"
                            "Role, CHANNEL ,node,direction,sensitivity,unit\r\n"
                            " force , 1 , , +z , , N\r\n"
                            "\r\n"
                            "response,2,7,-x,,m/s^2\r\n"
                            "unused,3,,,,\r\n";
    // The name given here is used only in error messages; nothing is read from disk.
    const TChannelTable t = TChannelTable::ParseCsv(csv, "ch.csv");
    ASSERT_EQ(t.Rows.size(), 3u);
    // With no volts column, volts defaults to 1. An empty node or sensitivity becomes nullopt.
    EXPECT_EQ(t.Rows[0], (TChannelRow{1, crForce, std::nullopt, 3, std::nullopt, cuNewton, 1}));
    EXPECT_EQ(t.Rows[1], (TChannelRow{2, crResponse, 7, -1, std::nullopt, cuMetrePerSecond2, 1}));
    // The unused row's empty direction and unit get defaults (+Z, g). A response row with an empty
    // direction is refused further down.
    EXPECT_EQ(t.Rows[2], (TChannelRow{3, crUnused, std::nullopt, 3, std::nullopt, cuG, 1}));
    // Hammer roving accepts the empty force node. Channel 3 is beyond 2 device channels but
    // unused.
    EXPECT_NO_THROW(t.Validate(2, rkHammer));

    // What it writes it reads back equal, through a file too.
    TTempFolder dir;
    const TChannelTable rig = Rig();
    rig.WriteCsv(dir / "rig.csv");
    EXPECT_EQ(TChannelTable::ReadCsv(dir / "rig.csv"), rig);
    // The columns come out in a fixed order, numbers in shortest form (100, not 100.0), and the
    // unused row with an empty node and sensitivity.
    EXPECT_EQ(rig.CsvText(), "channel,role,node,direction,sensitivity,unit,volts\n"
                             "1,force,1,+Z,2.25,N,10\n"
                             "2,response,2,+Z,100,g,10\n"
                             "3,response,3,-X,10.2,m/s2,5\n"
                             "4,unused,,+Z,,g,1\n");
    // rfind with position 0 tests that the message starts with this prefix, leaving the system's
    // reason free to follow.
    EXPECT_EQ(ErrorOf([&] {
                  rig.WriteCsv(dir / "no/such/folder.csv");
              }).rfind("Cannot write the channel table " + dir / "no/such/folder.csv", 0),
              0u);
}

TEST(ChannelTable, RefusesABadLineNamingIt) {
    const std::string head = "channel,role,node,direction,sensitivity,unit,volts\n";
    const struct {
        std::string csv;
        const char* message;
    } cases[] = {
        {"", "c.csv: empty: the header channel,role,node,direction,sensitivity,unit[,volts] is "
             "missing"},
        {"1,force,1,+Z,2.25,N\n", "c.csv line 1: unknown column \"1\""},
        {"channel,role,node,direction,unit\n", "c.csv line 1: missing column \"sensitivity\""},
        {head, "c.csv: no channels below the header"},
        {head + "1,force,1,+Z,2.25,N,10\n2,hammer,1,+Z,1,N,10\n",
         "c.csv line 3: role \"hammer\" is not force, response or unused"},
        {head + "1,force,1,+Z,2.25,lbf,10\n", "c.csv line 2: unit \"lbf\" is not N, g, m/s2 or Pa"},
        {head + "1,response,1,up,2.25,g,10\n",
         "c.csv line 2: direction \"up\" is not one of +X, -X, +Y, -Y, +Z, -Z"},
        {head + "1,response,1,,2.25,g,10\n",
         "c.csv line 2: direction \"\" is not one of +X, -X, +Y, -Y, +Z, -Z"},
        {head + "one,force,1,+Z,2.25,N,10\n",
         "c.csv line 2: channel \"one\" is not a whole number"},
        {head + "1,force,1.5,+Z,2.25,N,10\n", "c.csv line 2: node \"1.5\" is not a whole number"},
        {head + "1,force,1,+Z,2.25mV,N,10\n",
         "c.csv line 2: sensitivity \"2.25mV\" is not a number"},
        {head + "1,force,1,+Z,2.25,N,inf\n", "c.csv line 2: volts \"inf\" is not a finite number"},
        {head + "1,force,1,+Z,2.25,N\n", "c.csv line 2: 6 fields where the header has 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { TChannelTable::ParseCsv(c.csv, "c.csv"); }), c.message) << c.csv;
    // A missing file is reported with its full path rather than a parse error.
    EXPECT_EQ(ErrorOf([] { TChannelTable::ReadCsv("/nonexistent/ch.csv"); }),
              "Cannot read /nonexistent/ch.csv: no such file or not readable");
}

} // namespace
