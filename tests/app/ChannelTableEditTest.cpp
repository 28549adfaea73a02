// The channel table's editor and its place in "Channels and calibration":
// what the controls show is the table given, and back.
#include "AppTestUtil.h"
#include "app/ChannelTableEdit.h"
#include "app/FrmChannels.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Every role, unit and sign of direction, a row without a node and one
// without calibration: each shown and read back unchanged.
TEST(ChannelTableEdit, ShowsATableAndReadsItBackEqual) {
    const char* const tables[] = {
        "channel,role,node,direction,sensitivity,unit,volts\n"
        "3,force,7,-Z,2.25,N,10\n"
        "1,response,7,+X,102.1,g,5\n"
        "2,response,12,-Y,0.2,m/s2,1\n"
        "4,response,30,+Z,50,Pa,2.5\n"
        "5,unused,,+Z,,g,1\n",
        "channel,role,node,direction,sensitivity,unit,volts\n"
        "1,force,,+Z,,N,1\n"
        "2,response,4,-X,,g,1\n",
    };
    for (const char* csv : tables) {
        SCOPED_TRACE(csv);
        const TChannelTable t = TChannelTable::ParseCsv(csv, "table");
        TChannelTableEdit e;
        e.SetTable(t);
        EXPECT_EQ(e.Grid->rowCount(), int(t.Rows.size()));
        EXPECT_EQ(e.Table(), t) << e.Table().CsvText();
    }
}

// A triaxial sensor goes on the three channels after the highest, at the
// node after the highest, +X, +Y, +Z; Remove row takes the selected line.
TEST(ChannelTableEdit, AddTriaxialAndRemoveRow) {
    TChannelTableEdit e;
    e.SetTable(TChannelTable::ParseCsv("channel,role,node,direction,sensitivity,unit,volts\n"
                                       "1,force,3,+Z,,N,2\n"
                                       "4,response,9,+Z,,g,2\n",
                                       "table"));
    e.ButtonAddTriaxial->click();
    const TChannelTable t = e.Table();
    ASSERT_EQ(t.Rows.size(), 5u);
    for (int axis = 0; axis < 3; ++axis) {
        const TChannelRow& r = t.Rows[size_t(2 + axis)];
        EXPECT_EQ(r.Channel, 5 + axis);
        EXPECT_EQ(r.Role, crResponse);
        EXPECT_EQ(r.Node, 10);
        EXPECT_EQ(r.Direction, axis + 1);
        EXPECT_DOUBLE_EQ(r.VoltsFullScale, 2);
    }
    EXPECT_NO_THROW(t.Validate(7));

    e.Grid->selectRow(1);
    e.ButtonRemoveRow->click();
    ASSERT_EQ(e.Table().Rows.size(), 4u);
    EXPECT_EQ(e.Table().Rows[1].Channel, 5);
}

// While a test holds them the dialog shows the test's table, locked; a
// two-channel test shows no table at all.
TEST(ChannelTableEdit, ReadOnlyDialogShowsTheTableInUseOnly) {
    const TChannelTable plate =
        TChannelTable::ParseCsv("channel,role,node,direction,sensitivity,unit,volts\n"
                                "1,force,,+Z,,N,1\n"
                                "2,response,1,+X,,g,1\n"
                                "3,response,1,+Y,,g,1\n",
                                "table");
    const std::optional<TChannelTable> cases[] = {plate, std::nullopt};
    for (const std::optional<TChannelTable>& table : cases) {
        TFrmChannels d;
        d.SetChannelTable(table);
        d.SetReadOnly("the test's");
        d.show();
        EXPECT_EQ(d.GroupTable->isVisible(), table.has_value());
        EXPECT_FALSE(d.EditTable->isEnabled());
        EXPECT_FALSE(d.ButtonOk->isVisible());
    }
}

} // namespace
