/*
 * Writes a modal test's manifest as JSON and reads it back with every entry checked. ManifestText
 * turns the setup, plan, measured points and optional fit into ordered JSON, and enumerations are
 * stored as words through the TWord tables. ParseManifest reverses this: TReader fetches each
 * member with a type and range check, and any refusal raises a runtime_error that names the
 * manifest and the entry's path, such as "points[2].hits[0].wav". The plan is read before the
 * measured points and the fit, because both are checked against the plan's nodes.
 */
#include "measure/TestManifest.h"

#include "files/UffFields.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

using TJson = nlohmann::ordered_json;

namespace {

// The words the manifest stores for each enumeration; the numbers are the
// program's own business.
template <class T> struct TWord {
    const char* Text;
    T Value;
};
// Each table is searched front to back in both directions. An enumerator missing from its table
// cannot be written, and a repeated word would always read back as its first entry.
constexpr TWord<TRovingKind> RovingWords[] = {{"hammer", rkHammer}, {"response", rkResponse}};
constexpr TWord<TChannel> ChannelWords[] = {{"left", chLeft}, {"right", chRight}};
constexpr TWord<TFrfEstimate> EstimateWords[] = {{"h1", feH1}, {"h2", feH2}};
constexpr TWord<TFrfType> TypeWords[] = {
    {"accelerance", ftAccelerance}, {"mobility", ftMobility}, {"receptance", ftReceptance}};
// "g" and "m/s2" also appear in ChannelUnitWords, but there they map to a different enumeration,
// so the two tables stay separate.
constexpr TWord<TResponseUnit> UnitWords[] = {
    {"g", ruG}, {"m/s2", ruMetrePerSecond2}, {"Pa", ruPascal}};
constexpr TWord<TChannelRole> RoleWords[] = {
    {"force", crForce}, {"response", crResponse}, {"unused", crUnused}};
constexpr TWord<TChannelUnit> ChannelUnitWords[] = {
    {"N", cuNewton}, {"g", cuG}, {"m/s2", cuMetrePerSecond2}, {"Pa", cuPascal}};

// A value with no word raises instead of writing something unreadable. Because ManifestText
// serialises only at the end, it raises before producing any text.
template <class T, size_t N> const char* WordOf(const TWord<T> (&words)[N], T v) {
    for (const auto& w : words)
        if (w.Value == v) return w.Text;
    throw std::runtime_error("A test setting has no stored name");
}

// Produces eight lowercase hexadecimal digits, zero-padded. For example, 0x1a becomes "0000001a",
// the exact form TReader::File accepts.
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// A file entry holds the path, the size and the CRC-32 as Hex text, and TReader::File reads back
// the same three keys.
TJson FileJson(const TTestFile& f) {
    return TJson{{"file", f.Path}, {"size", f.Check.Size}, {"crc32", Hex(f.Check.Crc)}};
}

// There is one object per channel row. An absent node or sensitivity is written as JSON null,
// which Has treats as absent when reading.
TJson ChannelsJson(const TChannelTable& t) {
    TJson rows = TJson::array();
    for (const TChannelRow& r : t.Rows)
        rows.push_back({{"channel", r.Channel},
                        {"role", WordOf(RoleWords, r.Role)},
                        {"node", r.Node ? TJson(*r.Node) : TJson()},
                        {"direction", DirectionText(r.Direction)},
                        {"sensitivity", r.Sensitivity ? TJson(*r.Sensitivity) : TJson()},
                        {"unit", WordOf(ChannelUnitWords, r.Unit)},
                        {"volts_full_scale", r.VoltsFullScale}});
    return rows;
}

// Points are written as node/take pairs, and a missing upper band limit becomes null. ReadFit
// expects every key written here.
TJson FitJson(const TTestFit& f) {
    TJson points = TJson::array();
    for (const auto& [node, take] : f.Points)
        points.push_back({{"node", node}, {"take", take}});
    return TJson{{"number", f.Number},
                 {"time", f.Time},
                 {"band_low_hz", f.BandLow},
                 {"band_high_hz", f.BandHigh ? TJson(*f.BandHigh) : TJson()},
                 {"max_order", f.MaxOrder},
                 {"modes_hz", f.Modes},
                 {"stable_frequency", f.StableFrequency},
                 {"stable_damping", f.StableDamping},
                 {"stable_mac", f.StableMac},
                 {"frf_type", WordOf(TypeWords, f.Type)},
                 {"points", points},
                 {"modes", f.ModeCount},
                 {"unit_modal_mass", f.UnitModalMass},
                 {"modes_csv", FileJson(f.ModesCsv)},
                 {"shapes_csv", FileJson(f.ShapesCsv)},
                 {"modes_uff", FileJson(f.ModesUff)}};
}

// --- reading: every entry checked, every refusal names the entry -------------------------

class TReader {
public:
    // name is the manifest's name and prefixes every refusal.
    explicit TReader(std::string name) : FName(std::move(name)) {}

    // Raises "name: where what". For example, a level_pos of 150 gives "test.json:
    // trigger.level_pos is 150, outside 0..100".
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw std::runtime_error(FName + ": " + where + " " + what);
    }
    // Fails when o is not an object or lacks key. The returned reference points into o.
    const TJson& Member(const TJson& o, const char* key, const std::string& where) const {
        if (!o.is_object()) Fail(where, "is not an object");
        const auto it = o.find(key);
        if (it == o.end()) Fail(where + "." + key, "is missing");
        return *it;
    }
    bool Has(const TJson& o, const char* key) const {
        // A member that is present but null counts as absent, so optional values written as null
        // read back as unset.
        return o.is_object() && o.contains(key) && !o.at(key).is_null();
    }
    int64_t Int(const TJson& o, const char* key, const std::string& where, int64_t lo,
                int64_t hi) const {
        const TJson& v = Member(o, key, where);
        if (!v.is_number_integer()) Fail(where + "." + key, "is not a whole number");
        // An unsigned value above INT64_MAX is clamped to INT64_MAX before the range check, so any
        // bound below INT64_MAX refuses it with a range message.
        const int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)
                              ? INT64_MAX
                              : v.get<int64_t>();
        if (n < lo || n > hi)
            Fail(where + "." + key, "is " + std::to_string(n) + ", outside " + std::to_string(lo) +
                                        ".." + std::to_string(hi));
        return n;
    }
    double Real(const TJson& o, const char* key, const std::string& where) const {
        const TJson& v = Member(o, key, where);
        // Integers pass too and are read as double. Only finite values are accepted.
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            Fail(where + "." + key, "is not a finite number");
        return v.get<double>();
    }
    bool Bool(const TJson& o, const char* key, const std::string& where) const {
        const TJson& v = Member(o, key, where);
        if (!v.is_boolean()) Fail(where + "." + key, "is not true or false");
        return v.get<bool>();
    }
    std::string Text(const TJson& o, const char* key, const std::string& where) const {
        const TJson& v = Member(o, key, where);
        if (!v.is_string()) Fail(where + "." + key, "is not text");
        return v.get<std::string>();
    }
    const TJson& Array(const TJson& o, const char* key, const std::string& where) const {
        const TJson& v = Member(o, key, where);
        if (!v.is_array()) Fail(where + "." + key, "is not a list");
        return v;
    }
    template <class T, size_t N>
    T Word(const TJson& o, const char* key, const std::string& where,
           const TWord<T> (&words)[N]) const {
        // The comparison is exact, case included, so "Hammer" is refused. Fail never returns, so
        // no return is needed after the loop.
        const std::string t = Text(o, key, where);
        for (const auto& w : words)
            if (t == w.Text) return w.Value;
        Fail(where + "." + key, "\"" + t + "\" is not a known value");
    }
    int Direction(const TJson& o, const char* key, const std::string& where) const {
        const std::string t = Text(o, key, where);
        // Tries the six signed axis numbers and returns the one whose DirectionText matches, so 0
        // or any other number can never be read.
        for (int d : {1, -1, 2, -2, 3, -3})
            if (t == DirectionText(d)) return d;
        Fail(where + "." + key, "\"" + t + "\" is not one of +X, -X, +Y, -Y, +Z, -Z");
    }
    TTestFile File(const TJson& o, const std::string& where) const {
        TTestFile f;
        f.Path = Text(o, "file", where);
        f.Check.Size = uint64_t(Int(o, "size", where, 0, INT64_MAX));
        const std::string crc = Text(o, "crc32", where);
        unsigned long v = 0;
        size_t used = 0;
        // stoul throws on text without leading digits. Treating that as zero digits used lets the
        // check below give the manifest's own message.
        try {
            v = std::stoul(crc, &used, 16);
        } catch (const std::exception&) {
            used = 0;
        }
        // Both the text length and the digits consumed must be 8, so "1a" and "0000001a " are
        // refused.
        if (crc.size() != 8 || used != 8) Fail(where + ".crc32", "is not 8 hexadecimal digits");
        // Eight hexadecimal digits fit in 32 bits, so this cast drops no digits.
        f.Check.Crc = uint32_t(v);
        return f;
    }

private:
    std::string FName;
};

// Reads the fit in the order FitJson writes it. m must already hold the plan, because each fitted
// node is looked up there.
TTestFit ReadFit(const TReader& r, const TJson& j, const TTestManifest& m) {
    const std::string w = "fit";
    TTestFit f;
    f.Number = int(r.Int(j, "number", w, 1, std::numeric_limits<int>::max()));
    f.Time = r.Text(j, "time", w);
    f.BandLow = r.Real(j, "band_low_hz", w);
    if (r.Has(j, "band_high_hz")) f.BandHigh = r.Real(j, "band_high_hz", w);
    // The maximum model order must lie in 2..1000.
    f.MaxOrder = int(r.Int(j, "max_order", w, 2, 1000));
    int i = 0;
    for (const TJson& v : r.Array(j, "modes_hz", w)) {
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            r.Fail(w + ".modes_hz[" + std::to_string(i) + "]", "is not a finite number");
        f.Modes.push_back(v.get<double>());
        ++i;
    }
    f.StableFrequency = r.Real(j, "stable_frequency", w);
    f.StableDamping = r.Real(j, "stable_damping", w);
    f.StableMac = r.Real(j, "stable_mac", w);
    f.Type = r.Word(j, "frf_type", w, TypeWords);
    i = 0;
    for (const TJson& p : r.Array(j, "points", w)) {
        const std::string where = w + ".points[" + std::to_string(i++) + "]";
        const int node = int(r.Int(p, "node", where, 1, TTestPlan::MaxNode));
        // The node must be in the plan that has already been read; takes start at 1.
        if (!m.Plan.Find(node))
            r.Fail(where + ".node", std::to_string(node) + " is not in the plan");
        f.Points.emplace_back(node,
                              int(r.Int(p, "take", where, 1, std::numeric_limits<int>::max())));
    }
    // A fit with no points is refused once the list has been read.
    if (f.Points.empty()) r.Fail(w + ".points", "is empty");
    f.ModeCount = int(r.Int(j, "modes", w, 0, std::numeric_limits<int>::max()));
    f.UnitModalMass = r.Bool(j, "unit_modal_mass", w);
    f.ModesCsv = r.File(r.Member(j, "modes_csv", w), w + ".modes_csv");
    f.ShapesCsv = r.File(r.Member(j, "shapes_csv", w), w + ".shapes_csv");
    f.ModesUff = r.File(r.Member(j, "modes_uff", w), w + ".modes_uff");
    return f;
}

} // namespace

// Builds the whole document and then serialises it with two-space indentation and a final newline.
// An enumeration without a stored word raises through WordOf, and in that case no text is
// returned.
std::string ManifestText(const TTestManifest& m) {
    const TTestSetup& s = m.Setup;
    const TFrfCalibration& c = s.Frf.Calibration;
    TJson points = TJson::array(), lines = TJson::array(), measured = TJson::array();
    for (const TTestPoint& p : m.Plan.Points()) {
        points.push_back({{"node", p.Node},
                          {"x", p.X},
                          {"y", p.Y},
                          {"z", p.Z},
                          {"direction", DirectionText(p.Direction)},
                          {"label", p.Label}});
        // A point's own directions only where it has them.
        if (p.Axes) points.back()["axes"] = *p.Axes;
    }
    for (const TTestLine& l : m.Plan.Lines())
        lines.push_back({{"from", l.From}, {"to", l.To}});
    // Each measured point carries its FRF file and every hit with that hit's WAV file.
    // ParseManifest reads all of them back as required entries.
    for (const TMeasuredPoint& p : m.Points) {
        TJson hits = TJson::array();
        for (const TTestHit& h : p.Hits) {
            TJson hit = {{"capture", h.Capture},          {"start_s", h.StartTime},
                         {"peak_percent", h.PeakPercent}, {"clipped", h.Clipped},
                         {"double_hit", h.DoubleHit},     {"warnings", h.Warnings}};
            hit["wav"] = FileJson(h.Wav);
            hits.push_back(hit);
        }
        measured.push_back({{"node", p.Node},
                            {"take", p.Take},
                            {"recording", p.Recording},
                            {"time", p.Time},
                            {"averages", p.Averages},
                            {"frf", FileJson(p.Frf)},
                            {"hits", hits}});
    }
    TJson j = {
        {"format", TTestManifest::FormatName},
        {"version", s.Channels ? TTestManifest::FormatVersion : m.Fit ? 2 : 1},
        {"revision", m.Revision},
        {"roving", WordOf(RovingWords, s.Roving)},
        {"fixed", {{"node", s.FixedNode}, {"direction", DirectionText(s.FixedDirection)}}},
        {"hits_per_point", s.HitsPerPoint},
        {"axis",
         {{"rate", s.SampleRate},
          {"length", s.Length},
          {"zero_padding", s.ZeroPadding},
          {"force_channel", WordOf(ChannelWords, s.Frf.ForceChannel)},
          {"estimator", WordOf(EstimateWords, s.Frf.Estimate)},
          {"frf_type", WordOf(TypeWords, s.Frf.Type)},
          {"exp_window_end", s.Frf.ExpWindowEnd ? TJson(*s.Frf.ExpWindowEnd) : TJson()},
          {"calibration",
           {{"force_sensitivity", c.ForceSensitivity},
            {"response_sensitivity", c.ResponseSensitivity},
            {"response_unit", WordOf(UnitWords, c.ResponseUnit)},
            {"force_volts_full_scale", c.ForceVoltsFullScale},
            {"response_volts_full_scale", c.ResponseVoltsFullScale}}}}},
        {"trigger",
         {{"level_pos", s.LevelPos},
          {"delay_samples", s.DelaySamples},
          {"force_window_s", s.ForceWindow ? TJson(*s.ForceWindow) : TJson()}}},
        {"plan", {{"points", points}, {"lines", lines}}},
        {"points", measured},
    };
    // These are added only when present, after the other members, and ParseManifest reads both as
    // optional.
    if (s.Channels) j["channels"] = ChannelsJson(*s.Channels);
    if (m.Fit) j["fit"] = FitJson(*m.Fit);
    return j.dump(2) + "\n";
}

// Parses text into a manifest, with name used in every message. The stages run in order: JSON
// syntax, format tag, version, then the entries. Each stage raises runtime_error on a refusal.
TTestManifest ParseManifest(const std::string& text, const std::string& name) {
    TJson j;
    try {
        // On a syntax error only the byte position is kept, for example "test.json is damaged: not
        // valid JSON (at byte 412)".
        j = TJson::parse(text);
    } catch (const TJson::parse_error& e) {
        // The library's text starts with its own tag; the byte position is
        // what helps.
        throw std::runtime_error(name + " is damaged: not valid JSON (at byte " +
                                 std::to_string(e.byte) + ")");
    }
    const TReader r(name);
    // A missing or different format tag means some other JSON document, so it is reported as not a
    // manifest rather than as damaged.
    if (!j.is_object() || !j.contains("format") || j["format"] != TTestManifest::FormatName)
        throw std::runtime_error(name + " is not the manifest of a harkon3 modal test");
    TTestManifest m;
    m.Version = int(r.Int(j, "version", "", 1, std::numeric_limits<int>::max()));
    // A newer format is refused before any other entry is read, so no entry of an unknown format
    // is interpreted.
    if (m.Version > TTestManifest::FormatVersion)
        throw std::runtime_error(name + " was written by a newer version of harkon3 (test format " +
                                 std::to_string(m.Version) + "; this one reads format " +
                                 std::to_string(TTestManifest::FormatVersion) +
                                 "): refused, nothing was changed");
    // Library exceptions raised inside this block, such as a type error from get, become "name is
    // damaged: ...". The runtime_errors from TReader and CheckTestSetup are not library exceptions
    // and pass through unchanged.
    try {
        m.Revision = int(r.Int(j, "revision", "", 0, std::numeric_limits<int>::max()));
        TTestSetup& s = m.Setup;
        s.Roving = r.Word(j, "roving", "", RovingWords);
        const TJson& fixed = r.Member(j, "fixed", "");
        s.FixedNode = int(r.Int(fixed, "node", "fixed", 1, TTestPlan::MaxNode));
        s.FixedDirection = r.Direction(fixed, "direction", "fixed");
        s.HitsPerPoint = int(r.Int(j, "hits_per_point", "", 1, TTestSetup::MaxHitsPerPoint));
        const TJson& axis = r.Member(j, "axis", "");
        // A rate of 0 is accepted, and TTestAcquisition then uses the session's own rate.
        s.SampleRate = int(r.Int(axis, "rate", "axis", 0, TAcquisitionSettings::MaxSamplesPerSec));
        // The length must lie between 16 and 1 << 20 samples.
        s.Length = int(r.Int(axis, "length", "axis", 16, 1 << 20));
        s.ZeroPadding =
            int(r.Int(axis, "zero_padding", "axis", 1, TAcquisitionSettings::MaxZeroPadding));
        s.Frf.ForceChannel = r.Word(axis, "force_channel", "axis", ChannelWords);
        s.Frf.Estimate = r.Word(axis, "estimator", "axis", EstimateWords);
        s.Frf.Type = r.Word(axis, "frf_type", "axis", TypeWords);
        // When absent or null, the optional exponential window end stays unset.
        if (r.Has(axis, "exp_window_end"))
            s.Frf.ExpWindowEnd = r.Real(axis, "exp_window_end", "axis");
        const TJson& cal = r.Member(axis, "calibration", "axis");
        TFrfCalibration& c = s.Frf.Calibration;
        c.ForceSensitivity = r.Real(cal, "force_sensitivity", "axis.calibration");
        c.ResponseSensitivity = r.Real(cal, "response_sensitivity", "axis.calibration");
        c.ResponseUnit = r.Word(cal, "response_unit", "axis.calibration", UnitWords);
        c.ForceVoltsFullScale = r.Real(cal, "force_volts_full_scale", "axis.calibration");
        c.ResponseVoltsFullScale = r.Real(cal, "response_volts_full_scale", "axis.calibration");
        const TJson& trig = r.Member(j, "trigger", "");
        s.LevelPos = int(r.Int(trig, "level_pos", "trigger", 0, 100));
        s.DelaySamples = int(r.Int(trig, "delay_samples", "trigger", 0, 1 << 20));
        if (r.Has(trig, "force_window_s"))
            s.ForceWindow = r.Real(trig, "force_window_s", "trigger");
        // The channel table is optional. Each row is checked entry by entry and refused with its
        // index, for example "channels[1].role".
        if (r.Has(j, "channels")) {
            TChannelTable t;
            int i = 0;
            for (const TJson& c : r.Array(j, "channels", "")) {
                const std::string where = "channels[" + std::to_string(i++) + "]";
                TChannelRow row;
                row.Channel = int(r.Int(c, "channel", where, 1, TChannelTable::MaxChannels));
                row.Role = r.Word(c, "role", where, RoleWords);
                if (r.Has(c, "node")) row.Node = int(r.Int(c, "node", where, 1, TTestPlan::MaxNode));
                row.Direction = r.Direction(c, "direction", where);
                if (r.Has(c, "sensitivity")) row.Sensitivity = r.Real(c, "sensitivity", where);
                row.Unit = r.Word(c, "unit", where, ChannelUnitWords);
                row.VoltsFullScale = r.Real(c, "volts_full_scale", where);
                t.Rows.push_back(row);
            }
            s.Channels = std::move(t);
        }
        try {
            // The setup is checked as a whole only after all its parts are read, and before the
            // plan is. Its message is given the manifest's name.
            CheckTestSetup(s);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(name + ": " + e.what());
        }

        const TJson& plan = r.Member(j, "plan", "");
        int i = 0;
        for (const TJson& p : r.Array(plan, "points", "plan")) {
            const std::string where = "plan.points[" + std::to_string(i++) + "]";
            TTestPoint pt;
            pt.Node = int(r.Int(p, "node", where, 1, TTestPlan::MaxNode));
            pt.X = r.Real(p, "x", where);
            pt.Y = r.Real(p, "y", where);
            pt.Z = r.Real(p, "z", where);
            pt.Direction = r.Direction(p, "direction", where);
            if (r.Has(p, "label")) pt.Label = r.Text(p, "label", where);
            if (r.Has(p, "axes")) {
                // Three unit vectors, the point's +X, +Y, +Z.
                const TJson& axes = r.Array(p, "axes", where);
                // Each of the three rows must hold three finite numbers whose length lies within
                // 1e-3 of 1. For example, (0.6, 0.8, 0) passes, while (1, 1, 0), with length about
                // 1.414, fails.
                std::array<std::array<double, 3>, 3> a{};
                bool good = axes.size() == 3;
                for (size_t i = 0; good && i < 3; ++i) {
                    good = axes[i].is_array() && axes[i].size() == 3;
                    for (size_t k = 0; good && k < 3; ++k) {
                        good = axes[i][k].is_number() && std::isfinite(axes[i][k].get<double>());
                        if (good) a[i][k] = axes[i][k].get<double>();
                    }
                    good = good && std::abs(std::hypot(a[i][0], a[i][1], a[i][2]) - 1) < 1e-3;
                }
                if (!good) r.Fail(where + ".axes", "is not three unit vectors");
                pt.Axes = a;
            }
            // The plan receives "name: plan.points[i]" as context for any refusal of its own.
            m.Plan.AddPoint(pt, name + ": " + where);
        }
        // A plan without points is refused.
        if (m.Plan.Points().empty()) r.Fail("plan.points", "is empty");
        i = 0;
        for (const TJson& l : r.Array(plan, "lines", "plan")) {
            const std::string where = "plan.lines[" + std::to_string(i++) + "]";
            // Each line's two nodes are range-checked here, and AddLine receives the entry's path
            // as context.
            m.Plan.AddLine({int(r.Int(l, "from", where, 1, TTestPlan::MaxNode)),
                            int(r.Int(l, "to", where, 1, TTestPlan::MaxNode))},
                           name + ": " + where);
        }

        i = 0;
        for (const TJson& p : r.Array(j, "points", "")) {
            const std::string where = "points[" + std::to_string(i++) + "]";
            TMeasuredPoint mp;
            mp.Node = int(r.Int(p, "node", where, 1, TTestPlan::MaxNode));
            // A measured node must be in the plan read above.
            if (!m.Plan.Find(mp.Node))
                r.Fail(where + ".node", std::to_string(mp.Node) + " is not in the plan");
            // Each node is compared with the points already read, so measuring a node twice is
            // refused, and the cost grows with the square of the number of points.
            for (const TMeasuredPoint& other : m.Points)
                if (other.Node == mp.Node)
                    r.Fail(where + ".node", std::to_string(mp.Node) + " is measured twice");
            mp.Take = int(r.Int(p, "take", where, 1, std::numeric_limits<int>::max()));
            mp.Recording = r.Text(p, "recording", where);
            mp.Time = r.Text(p, "time", where);
            // The averages count is bounded like hits_per_point, from 1 to MaxHitsPerPoint.
            mp.Averages = int(r.Int(p, "averages", where, 1, TTestSetup::MaxHitsPerPoint));
            mp.Frf = r.File(r.Member(p, "frf", where), where + ".frf");
            int k = 0;
            for (const TJson& h : r.Array(p, "hits", where)) {
                const std::string hw = where + ".hits[" + std::to_string(k++) + "]";
                TTestHit hit;
                hit.Capture = int(r.Int(h, "capture", hw, 1, std::numeric_limits<int>::max()));
                hit.StartTime = r.Real(h, "start_s", hw);
                hit.PeakPercent = r.Real(h, "peak_percent", hw);
                hit.Clipped = r.Bool(h, "clipped", hw);
                hit.DoubleHit = r.Bool(h, "double_hit", hw);
                int w = 0;
                for (const TJson& t : r.Array(h, "warnings", hw)) {
                    // Every warning must be text, and a refusal names its index, for example
                    // "points[0].hits[2].warnings[1]".
                    if (!t.is_string())
                        r.Fail(hw + ".warnings[" + std::to_string(w) + "]", "is not text");
                    hit.Warnings.push_back(t.get<std::string>());
                    ++w;
                }
                hit.Wav = r.File(r.Member(h, "wav", hw), hw + ".wav");
                mp.Hits.push_back(std::move(hit));
            }
            m.Points.push_back(std::move(mp));
        }
        // The fit is read last because ReadFit looks its nodes up in m.Plan.
        if (r.Has(j, "fit")) m.Fit = ReadFit(r, r.Member(j, "fit", ""), m);
    } catch (const TJson::exception& e) {
        throw std::runtime_error(name + " is damaged: " + e.what());
    }
    return m;
}
