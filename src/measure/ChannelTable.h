#pragma once
// TChannelTable: what each input channel of the device measures in an impact
// test. A row gives the channel's role (the hammer's force, a response, or
// unused), the node and direction it measures, and its calibration: the
// sensor's sensitivity in mV per unit and the input volts at full scale,
// which turn percent of full scale into newtons, m/s² or pascals. One force
// and up to 31 responses make one hit; today's two-channel FRF is the table
// of two rows that FromFrfOptions makes.
//
// Rows may be edited through any state; Validate says whether the table can
// measure on a device, raising one message that names the row for the first
// thing that cannot work.
//
// Calibration is all or nothing, as with two channels: every force and
// response row has a sensitivity, or none has and every value stays in
// percent of full scale (an FRF of N against %FS means nothing).
//
// CSV (ParseCsv, CsvText): a header naming the columns is required, in any
// order and case, so a file with its columns in another order, or of
// something else altogether, is refused at its first line instead of being
// misread:
//   channel,role,node,direction,sensitivity,unit,volts
//   1,force,7,+Z,2.25,N,10
//   2,response,7,+X,102.1,g,10
//   3,response,,+Y,98.7,g,10      (no node: the roving end's, set per point)
// Channels count from 1 as on the interface's front panel; role is force,
// response or unused; unit N, g, m/s2 or Pa; sensitivity in mV per unit,
// empty when not calibrated; volts optional (column or cell), 1 V when not
// given. An unused row needs only its channel and role. Spaces around a
// field are dropped; a bad line is refused with its line number.

#include "modal/RovingKind.h"
#include "spectrum/FrfSettings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

struct TFrf;
struct TFrfOptions;
struct TUffOptions;
class TVec;

// (Fixed underlying types: a stored value outside the list is still a
// value, which Validate refuses.)
enum TChannelRole : int { crUnused, crForce, crResponse };
// What the sensor's sensitivity is per: a force in newtons, a response in
// g (reported in m/s²), m/s² or pascals.
enum TChannelUnit : int { cuNewton, cuG, cuMetrePerSecond2, cuPascal };

struct TChannelRow {
    int Channel = 1; // from 1, as on the interface's front panel
    TChannelRole Role = crUnused;
    std::optional<int> Node;
    int Direction = 3;                 // 1, 2, 3 = +X, +Y, +Z; negative for -X, -Y, -Z
    std::optional<double> Sensitivity; // mV per Unit; none: not calibrated
    TChannelUnit Unit = cuG;
    double VoltsFullScale = TFrfCalibration{}.ForceVoltsFullScale; // input volts at full scale

    // Engineering units (N, m/s², Pa) per percent of full scale; 1 when not
    // calibrated. The same numbers as TFrfCalibration gives two channels.
    double UnitsPerPercent() const;

    bool operator==(const TChannelRow&) const = default;
};

class TChannelTable {
public:
    static constexpr int MaxChannels = 32; // one force and up to 31 responses

    std::vector<TChannelRow> Rows;

    // Raises "Row <n> (channel <c>): ..." for the first row that cannot
    // work on a device with deviceChannels inputs (a channel the device lacks
    // or outside 1..32 or twice, a second force, a direction twice at one
    // node, a missing node where roving does not allow it, a sensitivity or
    // volts at or below 0, an unknown role, unit or direction, a unit that
    // does not fit the role, calibration on some rows only), or a message
    // naming what the whole table lacks (no force, no response). Rows may
    // leave their node empty only at the roving end of a test (their node is
    // the point being measured; every empty node is that one point), none in
    // a single measurement (rkNone), whose every channel has its place.
    void Validate(int deviceChannels, TRovingKind roving = rkNone) const;

    // The force row, or null when there is none.
    const TChannelRow* Force() const;
    // The response rows in table order.
    std::vector<const TChannelRow*> Responses() const;
    // How a message names a channel: "channel 3 (node 4 +Y)" by its row,
    // "channel 3 (+Y)" for a row without a node, "channel 3" when no row
    // has it.
    std::string ChannelName(int channel) const;
    // The highest channel number any force or response row uses: the
    // channels a recording must open. 0 when there is none.
    int ChannelsUsed() const;

    // Three response rows at one node, along +X, +Y and +Z on channels
    // sensor.Channel, +1 and +2, each with its own sensitivity and the
    // rest (node, unit, volts) from sensor. Raises, adding nothing, when one
    // of the three channels is outside 1..32 or already in the table.
    void AddTriaxial(const TChannelRow& sensor,
                     const std::array<std::optional<double>, 3>& sensitivities);

    // Today's two-channel setup as a table: the force and the response on
    // the left and right inputs as options give them, with their nodes,
    // directions and calibration.
    static TChannelTable FromFrfOptions(const TFrfOptions& options);
    // The two-channel calibration of the force row and one response row;
    // for a table FromFrfOptions made, the options' own calibration.
    TFrfCalibration Calibration(const TChannelRow& response) const;

    // The universal file's nodes and directions: each response row's and the
    // force row's as the reference. Rows without a node give node 0, which
    // the writer refuses.
    TUffOptions Uff() const;
    // The same ends as a fit takes them: one TFrf per response row (its H
    // left empty), the force row's node and direction as the reference.
    std::vector<TFrf> FrfEnds() const;
    // What names each response in files and lines: "4+Y" (node, direction).
    std::vector<std::string> ResponseNames() const;
    // A capture's channels by input, 1 .. ChannelsUsed(): the force and the
    // responses (in row order) where their rows read them, unused for an
    // input no row reads.
    std::vector<const TVec*> ByInput(const TVec* force, const std::vector<const TVec*>& responses,
                                     const TVec* unused) const;

    // Reads the CSV above; name stands for the file in messages ("<name>
    // line <n>: ..."). Checks the syntax only; Validate checks the table.
    static TChannelTable ParseCsv(const std::string& text, const std::string& name);
    static TChannelTable ReadCsv(const std::string& path);
    // The table as CSV with every column, which ParseCsv reads back equal.
    std::string CsvText() const;
    // Writes CsvText to path whole or not at all.
    void WriteCsv(const std::string& path) const;

    bool operator==(const TChannelTable&) const = default;
};

// "force", "response", "unused"; "N", "g", "m/s2", "Pa". "?" for a value
// outside the list.
std::string ChannelRoleText(TChannelRole role);
std::string ChannelUnitText(TChannelUnit unit);
