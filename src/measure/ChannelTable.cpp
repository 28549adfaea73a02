/*
 * Keeps the table of input channels, in which each row gives a channel's role (force, response or
 * unused), node, signed axis, optional sensitivity, unit and full-scale volts. The table is read
 * from CSV and written back to it, or built from the two-channel FRF options. Validate checks it
 * against the device and the roving kind, and ParseCsv does not call it. The order of the response
 * rows sets the order of everything derived from them: the UFF degrees of freedom, the FRF ends,
 * the names and the slot each response signal takes in ByInput. Force and Responses return
 * pointers into Rows, which any change to Rows leaves dangling.
 */
#include "measure/ChannelTable.h"

#include "files/AtomicWrite.h"
#include "files/UffFields.h"
#include "files/UffFunctions.h"
#include "measure/CsvText.h"
#include "measure/FrfOptions.h"
#include "measure/TestPlan.h"
#include "modal/FrfSet.h"
#include "vec/Vec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same double, and
// it ignores the locale, so CsvText round-trips through ParseCsv: 0.1 is written as "0.1".
std::string Number(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool KnownRole(TChannelRole r) {
    return r == crUnused || r == crForce || r == crResponse;
}

bool KnownUnit(TChannelUnit u) {
    return u == cuNewton || u == cuG || u == cuMetrePerSecond2 || u == cuPascal;
}

// Directions are signed axis numbers, 1 to 3 for X, Y and Z, with the sign giving + or -. Zero is
// not a direction.
bool KnownDirection(int d) {
    return d != 0 && d >= -3 && d <= 3;
}

// Callers pass only directions that KnownDirection accepted; -2 reads axes[1], "Y".
const char* AxisName(int direction) {
    static const char* const axes[] = {"X", "Y", "Z"};
    return axes[std::abs(direction) - 1];
}

// Messages count rows from 1, so index 0 shows as "Row 1".
std::string RowName(size_t index, const TChannelRow& r) {
    return "Row " + std::to_string(index + 1) + " (channel " + std::to_string(r.Channel) + ")";
}

[[noreturn]] void FailRow(size_t index, const TChannelRow& r, const std::string& what) {
    throw std::runtime_error(RowName(index, r) + ": " + what);
}

// The default branch also covers ruG, so any response unit other than the two named ones becomes
// g.
TChannelUnit UnitOf(TResponseUnit u) {
    switch (u) {
    case ruMetrePerSecond2:
        return cuMetrePerSecond2;
    case ruPascal:
        return cuPascal;
    default:
        return cuG;
    }
}

TResponseUnit ResponseUnitOf(TChannelUnit u) {
    switch (u) {
    case cuMetrePerSecond2:
        return ruMetrePerSecond2;
    case cuPascal:
        return ruPascal;
    default:
        return ruG;
    }
}

} // namespace

std::string ChannelRoleText(TChannelRole role) {
    switch (role) {
    case crUnused:
        return "unused";
    case crForce:
        return "force";
    case crResponse:
        return "response";
    }
    return "?";
}

std::string ChannelUnitText(TChannelUnit unit) {
    switch (unit) {
    case cuNewton:
        return "N";
    case cuG:
        return "g";
    case cuMetrePerSecond2:
        return "m/s2";
    case cuPascal:
        return "Pa";
    }
    return "?";
}

// With no sensitivity the reading stays in percent of full scale, since each percent counts as one
// unit. A g channel's figure is multiplied by kStandardGravity.
double TChannelRow::UnitsPerPercent() const {
    if (!Sensitivity) return 1.0;
    const double units = ::UnitsPerPercent(*Sensitivity, VoltsFullScale);
    return Unit == cuG ? units * kStandardGravity : units;
}

// Walks the rows once and throws on the first fault it meets, with a message that names the row
// and the channel. Only after every row has passed does it require one force row and at least one
// response row.
void TChannelTable::Validate(int deviceChannels, TRovingKind roving) const {
    std::map<int, size_t> channelRow;
    // (node or 0 for the roving point, axis) -> the response row measuring it
    std::map<std::pair<int, int>, size_t> axisRow;
    // These hold the last calibrated row and the last uncalibrated row seen, so the mix check can
    // name one row of each kind.
    std::optional<size_t> force, firstResponse, calibrated, uncalibrated;
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TChannelRow& r = Rows[i];
        if (r.Channel < 1 || r.Channel > MaxChannels)
            FailRow(i, r, "the channel must be from 1 to " + std::to_string(MaxChannels));
        if (const auto it = channelRow.find(r.Channel); it != channelRow.end())
            FailRow(i, r, "the channel is already on row " + std::to_string(it->second + 1));
        // A row's channel is recorded before its role is looked at, so unused rows may not share a
        // channel either.
        channelRow[r.Channel] = i;
        if (!KnownRole(r.Role)) FailRow(i, r, "unknown role: use force, response or unused");
        // An unused input the device lacks costs nothing: one file serves
        // interfaces of several sizes.
        if (r.Role == crUnused) continue;
        if (r.Channel > deviceChannels)
            FailRow(i, r,
                    "the device has " + (deviceChannels == 1
                                             ? std::string("1 input channel")
                                             : std::to_string(deviceChannels) + " input channels"));
        const bool isForce = r.Role == crForce;
        if (isForce && force)
            FailRow(i, r,
                    "a second force channel (the first is row " + std::to_string(*force + 1) +
                        "): one hammer, one force channel");
        if (!KnownDirection(r.Direction))
            FailRow(i, r, "the direction must be +X, -X, +Y, -Y, +Z or -Z");
        // An empty node is allowed only at the roving end. With rkHammer a force without a node
        // passes, but a response without a node fails.
        const bool mayRove = roving == (isForce ? rkHammer : rkResponse);
        if (!r.Node && !mayRove)
            FailRow(i, r,
                    std::string(isForce ? "the force" : "the response") + " needs a node" +
                        (roving == rkNone ? "" : ": only the roving end's node is left empty"));
        if (r.Node && (*r.Node < 1 || *r.Node > TTestPlan::MaxNode))
            FailRow(i, r,
                    "node " + std::to_string(*r.Node) + " is outside 1.." +
                        std::to_string(TTestPlan::MaxNode));
        if (!KnownUnit(r.Unit)) FailRow(i, r, "unknown unit: use N, g, m/s2 or Pa");
        if (isForce && r.Unit != cuNewton)
            FailRow(i, r, "a force is measured in N, not " + ChannelUnitText(r.Unit));
        if (!isForce && r.Unit == cuNewton)
            FailRow(i, r, "a response is measured in g, m/s2 or Pa, not N");
        // The tests are written negated so that NaN fails as well.
        if (r.Sensitivity && !(*r.Sensitivity > 0 && std::isfinite(*r.Sensitivity)))
            FailRow(i, r,
                    "the sensitivity must be above 0 mV/" + ChannelUnitText(r.Unit) + ", not " +
                        Number(*r.Sensitivity));
        if (!(r.VoltsFullScale > 0 && std::isfinite(r.VoltsFullScale)))
            FailRow(i, r,
                    "the input's volts at full scale must be above 0, not " +
                        Number(r.VoltsFullScale));
        (r.Sensitivity ? calibrated : uncalibrated) = i;
        // Suppose row 1 has a sensitivity and row 2 has none. At row 2 both are set, and the
        // message names both rows.
        if (calibrated && uncalibrated)
            FailRow(i, r,
                    "calibrate every channel or none: row " + std::to_string(*calibrated + 1) +
                        " has a sensitivity, row " + std::to_string(*uncalibrated + 1) +
                        " has none");
        // Force rows skip the check on degrees of freedom, so a force may share a node and axis
        // with a response.
        if (isForce) {
            force = i;
            continue;
        }
        if (!firstResponse) firstResponse = i;
        // Two sensors along one axis at one point would be one degree of
        // freedom measured twice, with the sign the only difference.
        const std::pair<int, int> dof{r.Node.value_or(0), std::abs(r.Direction)};
        // The key drops the sign and reads an empty node as 0, the roving point. +X and -X on node
        // 3 therefore collide.
        if (const auto it = axisRow.find(dof); it != axisRow.end())
            FailRow(i, r,
                    (r.Node ? "node " + std::to_string(*r.Node) : std::string("the roving point")) +
                        " already has a response along " + AxisName(r.Direction) + " (row " +
                        std::to_string(it->second + 1) + ")");
        axisRow[dof] = i;
    }
    if (!force)
        throw std::runtime_error("No channel measures the force: give one row the role force");
    if (!firstResponse)
        throw std::runtime_error(
            "No channel measures a response: give at least one row the role response");
}

// Returns the first force row. Validate allows only one, but a table that has not been checked may
// hold more.
const TChannelRow* TChannelTable::Force() const {
    for (const TChannelRow& r : Rows)
        if (r.Role == crForce) return &r;
    return nullptr;
}

// Keeps the rows in table order. Uff, FrfEnds, ResponseNames and ByInput all follow this order.
std::vector<const TChannelRow*> TChannelTable::Responses() const {
    std::vector<const TChannelRow*> out;
    for (const TChannelRow& r : Rows)
        if (r.Role == crResponse) out.push_back(&r);
    return out;
}

// Uses the first row with that channel, leaves out the node part when the node is empty, and gives
// plain "channel N" when no row has the channel.
std::string TChannelTable::ChannelName(int channel) const {
    std::string name = "channel " + std::to_string(channel);
    for (const TChannelRow& r : Rows)
        if (r.Channel == channel)
            return name + " (" + (r.Node ? "node " + std::to_string(*r.Node) + " " : "") +
                   DirectionText(r.Direction) + ")";
    return name;
}

// This is the highest channel of a force or response row, not a count. With a force on 1 and a
// response on 4 it gives 4, and unused rows never raise it.
int TChannelTable::ChannelsUsed() const {
    int n = 0;
    for (const TChannelRow& r : Rows)
        if (r.Role == crForce || r.Role == crResponse) n = std::max(n, r.Channel);
    return n;
}

// Builds three response rows on consecutive channels along X, Y and Z. All three are checked
// before any is appended, so a failure leaves Rows unchanged.
void TChannelTable::AddTriaxial(const TChannelRow& sensor,
                                const std::array<std::optional<double>, 3>& sensitivities) {
    std::vector<TChannelRow> rows;
    for (int axis = 0; axis < 3; ++axis) {
        TChannelRow r = sensor;
        r.Channel = sensor.Channel + axis;
        r.Role = crResponse;
        r.Direction = axis + 1;
        r.Sensitivity = sensitivities[axis];
        if (r.Channel < 1 || r.Channel > MaxChannels)
            throw std::runtime_error(
                "A triaxial sensor from channel " + std::to_string(sensor.Channel) +
                " needs channels " + std::to_string(sensor.Channel) + " to " +
                std::to_string(sensor.Channel + 2) + " within 1.." + std::to_string(MaxChannels));
        for (const TChannelRow& old : Rows)
            if (old.Channel == r.Channel)
                throw std::runtime_error("A triaxial sensor from channel " +
                                         std::to_string(sensor.Channel) + " needs channel " +
                                         std::to_string(r.Channel) +
                                         ", which is already in the table");
        rows.push_back(r);
    }
    Rows.insert(Rows.end(), rows.begin(), rows.end());
}

TChannelTable TChannelTable::FromFrfOptions(const TFrfOptions& o) {
    const TFrfCalibration& c = o.Calibration;
    // A sensitivity of 0 or below means the channel is uncalibrated.
    auto sensitivity = [](double s) { return s > 0 ? std::optional<double>(s) : std::nullopt; };
    TChannelRow force;
    // chRight puts the force on channel 2. Otherwise the force is on 1 and the response takes the
    // other channel.
    force.Channel = o.ForceChannel == chRight ? 2 : 1;
    force.Role = crForce;
    force.Node = o.ReferenceNode;
    force.Direction = o.ReferenceDirection;
    force.Sensitivity = sensitivity(c.ForceSensitivity);
    force.Unit = cuNewton;
    force.VoltsFullScale = c.ForceVoltsFullScale;
    TChannelRow response;
    response.Channel = force.Channel == 1 ? 2 : 1;
    response.Role = crResponse;
    response.Node = o.ResponseNode;
    response.Direction = o.ResponseDirection;
    response.Sensitivity = sensitivity(c.ResponseSensitivity);
    response.Unit = UnitOf(c.ResponseUnit);
    response.VoltsFullScale = c.ResponseVoltsFullScale;
    TChannelTable t;
    // The rows are stored in channel order.
    if (force.Channel == 1)
        t.Rows = {force, response};
    else
        t.Rows = {response, force};
    return t;
}

// With no force row, the force fields keep their defaults. A missing sensitivity becomes 0, the
// value FromFrfOptions reads as uncalibrated.
TFrfCalibration TChannelTable::Calibration(const TChannelRow& response) const {
    TFrfCalibration c;
    if (const TChannelRow* f = Force()) {
        c.ForceSensitivity = f->Sensitivity.value_or(0);
        c.ForceVoltsFullScale = f->VoltsFullScale;
    }
    c.ResponseSensitivity = response.Sensitivity.value_or(0);
    c.ResponseUnit = ResponseUnitOf(response.Unit);
    c.ResponseVoltsFullScale = response.VoltsFullScale;
    return c;
}

// The first line is the header, with six required columns and an optional volts column. Every
// later line must have as many fields as the header. An unused row may leave its direction and
// unit empty, and fields left empty keep the TChannelRow defaults. The parsed table is not
// validated here.
TChannelTable TChannelTable::ParseCsv(const std::string& text, const std::string& name) {
    const auto lines = CsvLines(text);
    if (lines.empty())
        CsvFail(name, "empty: the header channel,role,node,direction,sensitivity,unit[,volts] is "
                      "missing");
    const std::string top = CsvAt(name, lines[0].first);
    const std::vector<std::string> header = CsvFields(lines[0].second, top);
    const auto columns = CsvHeader(
        header, {"channel", "role", "node", "direction", "sensitivity", "unit"}, {"volts"}, top);
    TChannelTable t;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string where = CsvAt(name, lines[i].first);
        const std::vector<std::string> f = CsvFields(lines[i].second, where);
        if (f.size() != header.size())
            CsvFail(where, std::to_string(f.size()) + " fields where the header has " +
                               std::to_string(header.size()));
        // Only volts can be missing from the header. The empty string returned for it is static,
        // so the reference stays valid.
        auto field = [&](const char* column) -> const std::string& {
            static const std::string none;
            const auto it = columns.find(column);
            return it == columns.end() ? none : f[it->second];
        };
        TChannelRow r;
        r.Channel = CsvWhole(field("channel"), where, "channel");
        const std::string role = CsvLower(field("role"));
        if (role == "force")
            r.Role = crForce;
        else if (role == "response")
            r.Role = crResponse;
        else if (role == "unused")
            r.Role = crUnused;
        else
            CsvFail(where, "role \"" + field("role") + "\" is not force, response or unused");
        const bool used = r.Role != crUnused;
        if (!field("node").empty()) r.Node = CsvWhole(field("node"), where, "node");
        // For a used row the direction is parsed even when empty, so an empty direction fails here
        // and is not defaulted.
        if (const std::string& d = field("direction"); used || !d.empty()) {
            try {
                r.Direction = UffDirection(d);
            } catch (const std::runtime_error&) {
                CsvFail(where, "direction \"" + d + "\" is not one of +X, -X, +Y, -Y, +Z, -Z");
            }
        }
        if (!field("sensitivity").empty())
            r.Sensitivity = CsvNumber(field("sensitivity"), where, "sensitivity");
        if (const std::string& u = field("unit"); used || !u.empty()) {
            const std::string lower = CsvLower(u);
            // Units are matched without regard to case, and "m/s^2" is accepted beside "m/s2".
            if (lower == "n")
                r.Unit = cuNewton;
            else if (lower == "g")
                r.Unit = cuG;
            else if (lower == "m/s2" || lower == "m/s^2")
                r.Unit = cuMetrePerSecond2;
            else if (lower == "pa")
                r.Unit = cuPascal;
            else
                CsvFail(where, "unit \"" + u + "\" is not N, g, m/s2 or Pa");
        }
        if (!field("volts").empty()) r.VoltsFullScale = CsvNumber(field("volts"), where, "volts");
        t.Rows.push_back(r);
    }
    // A header with no rows below it is refused.
    if (t.Rows.empty()) CsvFail(name, "no channels below the header");
    return t;
}

TChannelTable TChannelTable::ReadCsv(const std::string& path) {
    return ParseCsv(ReadTextFile(path), path);
}

// Absent nodes and sensitivities are written as empty fields, which ParseCsv reads back as absent.
std::string TChannelTable::CsvText() const {
    std::string s = "channel,role,node,direction,sensitivity,unit,volts\n";
    for (const TChannelRow& r : Rows) {
        s += std::to_string(r.Channel) + ',' + ChannelRoleText(r.Role) + ',' +
             (r.Node ? std::to_string(*r.Node) : "") + ',' + DirectionText(r.Direction) + ',' +
             (r.Sensitivity ? Number(*r.Sensitivity) : "") + ',' + ChannelUnitText(r.Unit) + ',' +
             Number(r.VoltsFullScale) + '\n';
    }
    return s;
}

void TChannelTable::WriteCsv(const std::string& path) const {
    WriteFileAtomically(path, CsvText(), "the channel table");
}

// An empty node becomes 0. The first response row also fills the single response node and
// direction.
TUffOptions TChannelTable::Uff() const {
    TUffOptions u;
    if (const TChannelRow* force = Force()) {
        u.ReferenceNode = force->Node.value_or(0);
        u.ReferenceDirection = force->Direction;
    }
    for (const TChannelRow* row : Responses())
        u.Responses.push_back({row->Node.value_or(0), row->Direction});
    if (!u.Responses.empty()) {
        u.ResponseNode = u.Responses.front().Node;
        u.ResponseDirection = u.Responses.front().Direction;
    }
    return u;
}

// Creates one FRF end for each response row, in table order, and every end shares the force's
// reference node and direction.
std::vector<TFrf> TChannelTable::FrfEnds() const {
    const TUffOptions u = Uff();
    std::vector<TFrf> ends;
    for (const TUffDof& r : u.Responses) {
        TFrf& h = ends.emplace_back();
        h.ResponseNode = r.Node;
        h.ResponseDirection = r.Direction;
        h.ReferenceNode = u.ReferenceNode;
        h.ReferenceDirection = u.ReferenceDirection;
    }
    return ends;
}

// A response without a node shows as node 0.
std::vector<std::string> TChannelTable::ResponseNames() const {
    std::vector<std::string> names;
    for (const TChannelRow* row : Responses())
        names.push_back(std::to_string(row->Node.value_or(0)) + DirectionText(row->Direction));
    return names;
}

// Returns one slot per channel up to ChannelsUsed, indexed by channel - 1. Any slot without a
// force or response holds unused. Responses are paired with response rows by position, and extras
// on either side are dropped. With rows force 1, response 3 and response 2 and responses {a, b},
// the result is [force, b, a].
std::vector<const TVec*> TChannelTable::ByInput(const TVec* force,
                                                const std::vector<const TVec*>& responses,
                                                const TVec* unused) const {
    std::vector<const TVec*> inputs(size_t(ChannelsUsed()), unused);
    if (const TChannelRow* f = Force()) inputs[size_t(f->Channel - 1)] = force;
    const std::vector<const TChannelRow*> rows = Responses();
    for (size_t r = 0; r < rows.size() && r < responses.size(); ++r)
        inputs[size_t(rows[r]->Channel - 1)] = responses[r];
    return inputs;
}
