/*
 * Keeps a modal test in a folder whose manifest names the plan, the setup, each measured point's
 * files and an optional fit, each file with its size and checksum. Create writes a fresh manifest,
 * and Open parses one; Verify throws for a bad fit or a path that leaves the folder, while a
 * damaged point file is only recorded in FDamaged. The queries read the manifest together with
 * that damage map. Configure loads the test's settings into a TMeasureSession and CheckAxis
 * refuses a session that differs; SavePoint passes a writer to Save, which locks the folder,
 * writes a new take folder and then a manifest with the next revision. UffText exports the
 * geometry with every usable FRF and the fit.
 */
#include "measure/ModalTest.h"

#include "files/AtomicWrite.h"
#include "files/CaptureWav.h"
#include "files/UffFields.h"
#include "files/UffHeader.h"
#include "files/UffNodes.h"
#include "files/UffTraceLines.h"
#include "measure/MeasureSession.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened throws with the errno text, and a
// read error after opening throws without it.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw std::runtime_error("Cannot read " + path);
    return s.str();
}

// Holds an exclusive lock on the test folder while a save runs: two
// programs saving into one test would each replace the other's manifest.
class TFolderLock {
public:
    // The folder itself is opened as a descriptor to carry the flock; LOCK_NB makes a second saver
    // fail at once instead of waiting. On a failed lock the descriptor is closed here, since a
    // constructor that throws gets no destructor.
    explicit TFolderLock(const std::string& folder) {
        FFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFd < 0)
            throw std::runtime_error("Cannot open the test " + folder + ": " +
                                     std::strerror(errno));
        if (::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(FFd);
            throw std::runtime_error("Another program is saving into the test " + folder +
                                     ": try again when it has finished");
        }
    }
    ~TFolderLock() { ::close(FFd); } // closing lets the lock go
    // Not copyable, so the one descriptor is closed exactly once.
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

private:
    int FFd = -1;
};

} // namespace

// UTC time as e.g. "2000-01-02T03:04:05Z", 20 characters, well inside the 32-byte buffer; gmtime_r
// writes into the local tm instead of shared storage.
std::string TModalTest::UtcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// --- opening ---------------------------------------------------------------------------------

TModalTest TModalTest::Create(const std::string& folder, const TTestPlan& plan,
                              const TTestSetup& setup) {
    // Setup and plan are checked before the disk is touched, so a refused test leaves no folder
    // behind.
    CheckTestSetup(setup);
    if (plan.Points().empty()) throw std::runtime_error("A test needs at least one point");
    std::error_code ec;
    // An existing path is accepted only as an empty directory; otherwise the folder is made, and
    // since it did not exist a false return from create_directories means failure.
    if (fs::exists(folder, ec)) {
        if (!fs::is_directory(folder, ec))
            throw std::runtime_error(folder + " is a file: a new test needs a new or empty folder");
        if (!fs::is_empty(folder, ec))
            throw std::runtime_error(folder +
                                     " is not empty: a new test needs a new or empty folder");
    } else if (!fs::create_directories(folder, ec) || ec) {
        throw std::runtime_error("Cannot make the folder " + folder + ": " + ec.message());
    }
    TModalTest t;
    t.FFolder = folder;
    t.FManifest.Plan = plan;
    t.FManifest.Setup = setup;
    const std::string manifest = (fs::path(folder) / ManifestName).string();
    WriteFileDurably(manifest, ManifestText(t.FManifest), "the test's manifest");
    // The new folder's own name must survive as well.
    SyncFolder(fs::absolute(folder).parent_path().string());
    return t;
}

// A missing folder and a missing manifest get separate messages; Verify may still throw, so a test
// whose manifest or fit is unusable is never returned.
TModalTest TModalTest::Open(const std::string& folder) {
    const std::string manifest = (fs::path(folder) / ManifestName).string();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("There is no test in " + folder + ": no such folder");
    if (!fs::exists(manifest, ec))
        throw std::runtime_error("There is no test in " + folder + ": " + manifest + " is missing");
    TModalTest t;
    t.FFolder = folder;
    t.FManifest = ParseManifest(ReadText(manifest), manifest);
    t.Verify();
    return t;
}

// Throws unless rel names a file strictly inside FFolder. The lexical checks refuse e.g. "/x",
// "../x" or "a b"; "a/b.uff" passes them.
void TModalTest::CheckPath(const std::string& rel, const std::string& where) const {
    const std::string manifest = (fs::path(FFolder) / ManifestName).string();
    auto refuse = [&] {
        throw std::runtime_error(manifest + ": " + where + " \"" + rel +
                                 "\" is not a file inside the test's folder");
    };
    // Only the names this program writes: letters, digits, '-', '_', '.'
    // and '/' between them, never "." or ".." as a part.
    if (rel.empty() || rel.front() == '/') refuse();
    for (char c : rel)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
              c == '/'))
            refuse();
    // An empty part comes from a trailing '/', as in "a/".
    for (const auto& part : fs::path(rel))
        if (part == "." || part == ".." || part.empty()) refuse();
    // A link inside the folder may still lead out of it.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(FFolder, ec);
    const fs::path full = fs::weakly_canonical(fs::path(FFolder) / rel, ec);
    if (ec) refuse();
    // The resolved path must begin with every part of the resolved folder: with base /t, /t/a/b
    // passes, while a link that resolves to /u/b differs inside base and is refused.
    const auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (b != base.end()) refuse();
}

// Why a file of the test cannot be used ("frf.uff checksum"), or empty.
static std::string FileDamage(const std::string& path, const TTestFile& file) {
    // Returns e.g. "frf.uff missing" or "frf.uff checksum", or an empty string when the file's
    // size and checksum match the manifest.
    const std::string name = fs::path(path).filename().string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return name + " missing";
    return CheckFile(path) == file.Check ? std::string() : name + " checksum";
}

// Points without a rate cannot happen through SavePoint, which stores the rate on the first save,
// so the manifest is taken as damaged.
void TModalTest::Verify() {
    const std::string manifest = (fs::path(FFolder) / ManifestName).string();
    if (!FManifest.Points.empty() && FManifest.Setup.SampleRate == 0)
        throw std::runtime_error(manifest + " is damaged: points are measured but no rate is kept");
    // Used for the fit's files: the first path, missing file or checksum mismatch throws, so a bad
    // fit stops the whole open.
    auto check = [&](const std::vector<std::pair<const TTestFile*, std::string>>& files) {
        for (const auto& [file, what] : files) {
            CheckPath(file->Path, what);
            const std::string path = PathOf(*file);
            std::error_code ec;
            if (!fs::is_regular_file(path, ec))
                throw std::runtime_error(path + " is missing (" + what + " of the test in " +
                                         FFolder + "): restore it; nothing was changed");
            if (CheckFile(path) != file->Check)
                throw std::runtime_error(path + " is damaged (" + what +
                                         "): its size or checksum is not the one " + manifest +
                                         " keeps; nothing was changed");
        }
    };
    // A point's files only tell whether that point can be used: one
    // damaged take must not lock the others, and measuring it again
    // replaces it. A path that leaves the folder is the manifest's fault.
    FDamaged.clear();
    for (const TMeasuredPoint& p : FManifest.Points) {
        const std::string point = "point " + std::to_string(p.Node);
        // Too many hits is a fault of the manifest rather than of a file, so it throws instead of
        // marking the point.
        if (int(p.Hits.size()) > FManifest.Setup.HitsPerPoint)
            throw std::runtime_error(manifest + ": " + point +
                                     " has more hits than the test takes");
        std::vector<std::pair<const TTestFile*, std::string>> files{{&p.Frf, point + " FRF"}};
        for (size_t i = 0; i < p.Hits.size(); ++i)
            files.push_back({&p.Hits[i].Wav, point + " hit " + std::to_string(i + 1)});
        // Every path of the point is checked before any file is read, so a path leaving the folder
        // throws even when an earlier file is damaged.
        for (const auto& [file, what] : files)
            CheckPath(file->Path, what);
        // Only the first damaged file's reason is kept for the node; the FRF is tried first, then
        // the hits in order.
        for (const auto& [file, what] : files) {
            const std::string why = FileDamage(PathOf(*file), *file);
            if (!why.empty()) {
                FDamaged[p.Node] = why;
                break;
            }
        }
    }
    if (const TTestFit* f = Fit())
        check({{&f->ModesCsv, "fit modes"},
               {&f->ShapesCsv, "fit shapes"},
               {&f->ModesUff, "fit universal file"}});
}

// --- questions ---------------------------------------------------------------------------

const TMeasuredPoint* TModalTest::Measured(int node) const {
    // Linear search, first match; the pointer points into FManifest.Points and is invalid after
    // Save replaces that vector.
    for (const TMeasuredPoint& p : FManifest.Points)
        if (p.Node == node) return &p;
    return nullptr;
}

const std::string* TModalTest::Damage(int node) const {
    const auto it = FDamaged.find(node);
    return it == FDamaged.end() ? nullptr : &it->second;
}

// Walks the plan, so nodes come in plan order and damage of a node not in the plan is not listed.
std::vector<int> TModalTest::DamagedNodes() const {
    std::vector<int> nodes;
    for (const TTestPoint& p : Plan().Points())
        if (Damage(p.Node)) nodes.push_back(p.Node);
    return nodes;
}

// A point counts as done only when measured, undamaged and holding at least HitsPerPoint hits:
// with 5 per point, a take of 3 hits is not done.
bool TModalTest::Done(int node) const {
    const TMeasuredPoint* m = Measured(node);
    return m && !Damage(node) && int(m->Hits.size()) >= Setup().HitsPerPoint;
}

int TModalTest::DoneCount() const {
    int n = 0;
    for (const TTestPoint& p : Plan().Points())
        if (Done(p.Node)) ++n;
    return n;
}

// Starts just after the last plan entry whose node is after (or at the start when none matches)
// and wraps around once. It looks only for points never measured, so a damaged or short take is
// not offered; 0 means every point has a take.
int TModalTest::NextToMeasure(int after) const {
    const auto& points = Plan().Points();
    size_t start = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].Node == after) start = i + 1;
    // With plan nodes 1, 2, 3, after = 2 and node 3 measured, the search tries 3 then 1 and
    // returns 1 if it is unmeasured.
    for (size_t k = 0; k < points.size(); ++k) {
        const TTestPoint& p = points[(start + k) % points.size()];
        if (!Measured(p.Node)) return p.Node;
    }
    return 0;
}

std::string TModalTest::PathOf(const TTestFile& file) const {
    return (fs::path(FFolder) / file.Path).string();
}

// Re-checks size and CRC on each read, so a file changed since Verify throws instead of being
// used.
std::string TModalTest::FileText(const TTestFile& file) const {
    const std::string path = PathOf(file);
    const std::string text = ReadText(path);
    if (TFileCheck{text.size(), Crc32(text.data(), text.size())} != file.Check)
        throw std::runtime_error(path + " is damaged: its size or checksum is not the one the "
                                        "test's manifest keeps");
    return text;
}

// Roving hammer: the response end stays at the fixed node and the reference moves with the point;
// roving response swaps the two. A channel table supplies its own ends instead.
TUffOptions TModalTest::UffOptions(int node) const {
    const TTestPoint* p = Plan().Find(node);
    if (!p)
        throw std::runtime_error("Point " + std::to_string(node) + " is not in the test's plan");
    const TTestSetup& s = Setup();
    TUffOptions u;
    if (s.Channels) {
        // Every response of the table, the rows at the roving end at the point.
        u = ChannelsAt(s, node, p->Direction).Uff();
    } else {
        const bool hammer = s.Roving == rkHammer;
        u.ResponseNode = hammer ? s.FixedNode : p->Node;
        u.ResponseDirection = hammer ? s.FixedDirection : p->Direction;
        u.ReferenceNode = hammer ? p->Node : s.FixedNode;
        u.ReferenceDirection = hammer ? p->Direction : s.FixedDirection;
    }
    u.Description = "Point " + std::to_string(node) + " " + DirectionText(p->Direction) +
                    (p->Label.empty() ? "" : " " + p->Label);
    return u;
}

// --- the axis ----------------------------------------------------------------------------

void TModalTest::CheckRate(int rate, const std::string& source) const {
    // A rate of 0 means no point has been saved yet, so any recording rate is accepted and the
    // first save fixes it.
    const int own = Setup().SampleRate;
    if (own > 0 && rate != own)
        throw std::runtime_error(source + " records " + std::to_string(rate) +
                                 " samples/s; the test's points are at " + std::to_string(own) +
                                 " samples/s: " + AxisMessage);
}

// Throws on the first setting that differs; the sample rate is compared only once the test has
// one.
void TModalTest::CheckAxis(const TMeasureSession& s) const {
    const TTestSetup& t = Setup();
    auto differs = [](const std::string& what) {
        throw std::runtime_error(what + " differs from the test's: " + AxisMessage);
    };
    if (s.Measurement() != mtFrf) differs("The measurement (not an FRF)");
    if (t.SampleRate > 0 && s.SamplesPerSec() != t.SampleRate) differs("The sample rate");
    if (s.SigLenSamples() != t.Length) differs("The capture length");
    if (s.ZeroPadding() != t.ZeroPadding) differs("The zero padding");
    const TFrfOptions& o = s.FrfOptions();
    if (t.Channels) {
        // The rows as the test keeps them, bar the nodes and directions of
        // the roving end, which follow the point.
        const std::vector<TChannelRow>& own = t.Channels->Rows;
        const std::vector<TChannelRow>& used = s.ChannelTable().Rows;
        bool same = own.size() == used.size();
        for (size_t i = 0; same && i < own.size(); ++i) {
            TChannelRow a = own[i], b = used[i];
            // A row the test keeps without a node is a roving end: the session's node is cleared
            // and its direction taken from the test's row, so the point-specific values compare
            // equal.
            if (!a.Node) {
                b.Node.reset();
                b.Direction = a.Direction;
            }
            same = a == b;
        }
        if (!same) differs("The channel table");
    } else {
        if (o.ForceChannel != t.Frf.ForceChannel) differs("The force channel");
        if (!(o.Calibration == t.Frf.Calibration)) differs("The calibration");
    }
    if (o.Type != t.Frf.Type) differs("The FRF type");
    if (o.Estimate != t.Frf.Estimate) differs("The estimator");
    if (o.ExpWindowEnd != t.Frf.ExpWindowEnd) differs("The exponential window");
}

// UffOptions and CheckRate run first, so an unknown node or wrong rate throws before the session
// is stopped or changed.
void TModalTest::Configure(TMeasureSession& session, int node, int rate) const {
    const TUffOptions ends = UffOptions(node);
    CheckRate(rate, "The recording");
    const TTestSetup& t = Setup();
    TAcquisitionSettings a = session.Settings();
    a.SamplesPerSec = rate;
    a.SigLenSamples = t.Length;
    a.ZeroPadding = t.ZeroPadding;
    a.StartFrequency = 0;
    // The band runs from 0 to half the rate, e.g. 0 to 24000 Hz at 48000 samples/s.
    a.EndFrequency = rate / 2.0;
    // Without a force window the window spans the whole capture, e.g. 4096 samples at 48000/s
    // gives about 0.0853 s.
    a.ForcePos = t.ForceWindow.value_or(double(t.Length) / rate);
    a.AveragingKind = akLinearFinite;
    // The finite average stops the session after exactly HitsPerPoint counted hits.
    a.MaxAverages = t.HitsPerPoint;
    TTriggerSettings trigger = TTriggerSettings::StartDefaults();
    trigger.LevelPos = t.LevelPos;
    trigger.DelaySamples = t.DelaySamples;
    // Delay in ms from samples: 480 samples at 48000/s gives 10 ms.
    trigger.DelayMs = 1000.0 * t.DelaySamples / rate;
    TFrfOptions o = t.Frf;
    o.ResponseNode = ends.ResponseNode;
    o.ResponseDirection = ends.ResponseDirection;
    o.ReferenceNode = ends.ReferenceNode;
    o.ReferenceDirection = ends.ReferenceDirection;
    // A running recording is stopped before the trigger, window, acquisition and FRF settings are
    // replaced.
    if (session.Recording()) session.Stop();
    session.ApplyTriggerSettings(trigger);
    session.SetWindow(wtRectangular);
    session.Apply(a);
    session.SetFrfOptions(o);
    session.SetMeasurement(mtFrf);
    if (t.Channels) session.SetChannelTable(ChannelsAt(t, node, Plan().Find(node)->Direction));
}

// --- saving ------------------------------------------------------------------------------

void TModalTest::RemoveStrays() const {
    // Errors are held in ec and ignored: a stray that cannot be removed is left for a later save.
    std::error_code ec;
    // A manifest a kill caught half written (never renamed into place).
    for (const auto& e : fs::directory_iterator(FFolder, ec)) {
        const std::string name = e.path().filename().string();
        // Any file named as the manifest followed by '.' is removed as a leftover.
        if (name.rfind(std::string(ManifestName) + ".", 0) == 0) fs::remove(e.path(), ec);
    }
    // Folders of takes and of fits that the manifest does not name.
    std::set<std::string> named;
    for (const TMeasuredPoint& p : FManifest.Points)
        named.insert(fs::path(p.Frf.Path).parent_path().filename().string());
    if (FManifest.Fit)
        named.insert(fs::path(FManifest.Fit->ModesCsv.Path).parent_path().filename().string());
    // Only entries whose name starts with "node" or "fit" and that the manifest does not name are
    // removed, so other files in those folders stay.
    for (const auto& [folder, stem] : {std::pair{PointsFolder, "node"}, {ModesFolder, "fit"}}) {
        const fs::path parent = fs::path(FFolder) / folder;
        if (!fs::is_directory(parent, ec)) continue;
        for (const auto& e : fs::directory_iterator(parent, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(stem, 0) == 0 && !named.count(name)) fs::remove_all(e.path(), ec);
        }
    }
}

// Runs one save under the folder lock: refuse a stale revision, clear strays, make a fresh
// numbered folder, let write fill it and edit a copy of the manifest, sync, then write the
// manifest with the revision raised by one.
void TModalTest::Save(const std::string& parentName, const std::string& stem, int first,
                      const std::string& failed, const std::string& replaced,
                      const TWriteFiles& write) {
    const std::string manifestPath = (fs::path(FFolder) / ManifestName).string();
    TFolderLock lock(FFolder);
    // Whoever saved since this test was opened would lose their work.
    const TTestManifest onDisk = ParseManifest(ReadText(manifestPath), manifestPath);
    if (onDisk.Revision != FManifest.Revision)
        throw std::runtime_error("The test in " + FFolder +
                                 " was changed by another program since it was opened: open it "
                                 "again");
    RemoveStrays();

    const fs::path parent = fs::path(FFolder) / parentName;
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec)
        throw std::runtime_error("Cannot make the folder " + parent.string() + ": " + ec.message());
    int number = first;
    // Takes the first free number from first upward: with first = 3 and stem3 already present,
    // stem4 is used.
    while (fs::exists(parent / (stem + std::to_string(number)), ec))
        ++number;
    const std::string name = stem + std::to_string(number);
    const fs::path dir = parent / name;
    if (!fs::create_directory(dir, ec) || ec)
        throw std::runtime_error("Cannot make the folder " + dir.string() + ": " + ec.message());
    // Edits go to a copy, so a failure anywhere in the try leaves FManifest as it was.
    TTestManifest next = FManifest;
    try {
        write(parentName + "/" + name, number, next);
        // The new files' names, their folder's name, and the parent's own
        // name on its first save: all durable before the manifest names them.
        SyncFolder(dir.string());
        SyncFolder(parent.string());
        SyncFolder(FFolder);
        ++next.Revision;
        WriteFileDurably(manifestPath, ManifestText(next), "the test's manifest");
    } catch (const std::exception& e) {
        // The new folder is removed and the error rethrown with the caller's failed text appended,
        // e.g. "... (point 4 was not saved; the test is as it was)".
        fs::remove_all(dir, ec);
        throw std::runtime_error(std::string(e.what()) + " (" + failed + ")");
    }
    // The plan and setup stay where they are: references to them survive.
    FManifest.Setup.SampleRate = next.Setup.SampleRate;
    FManifest.Revision = next.Revision;
    FManifest.Points = std::move(next.Points);
    FManifest.Fit = std::move(next.Fit);
    // What the save replaced is no longer named; a crash before this line
    // leaves it for the next save to remove.
    if (!replaced.empty()) {
        // Removal errors are ignored and a failed folder sync is swallowed, because the manifest
        // naming the new take is already written.
        fs::remove_all(fs::path(FFolder) / replaced, ec);
        try {
            SyncFolder(fs::path(fs::path(FFolder) / replaced).parent_path().string());
        } catch (const std::exception&) {
        }
    }
}

// Refuses an unplanned node, a session whose settings differ from the test's, and an FRF with no
// counted hit before anything is written.
void TModalTest::SavePoint(int node, const TMeasureSession& session, const std::string& recording) {
    const TTestPoint* point = Plan().Find(node);
    if (!point)
        throw std::runtime_error("Point " + std::to_string(node) + " is not in the test's plan");
    CheckAxis(session);
    const TFrfEstimator& frf = session.Frf;
    if (frf.Averaged() == 0)
        throw std::runtime_error("No hit of point " + std::to_string(node) +
                                 " was counted: nothing to save");
    // The counted, accepted hits with their raw captures.
    const THitStore& store = session.HitStore();
    std::vector<const THitStore::TKept*> hits;
    for (const THitRecord& r : store.Records()) {
        if (!r.Capture.Counted || !r.Accepted) continue;
        const THitStore::TKept* kept = nullptr;
        // The kept entry whose Record index leads back to this very record holds the raw force and
        // response signals of the hit.
        for (const auto& k : store.Kept())
            if (&store.Records()[k->Record] == &r) kept = k.get();
        if (!kept)
            throw std::runtime_error("The raw capture of hit " + std::to_string(r.Capture.Index) +
                                     " is no longer held: the point cannot be saved");
        hits.push_back(kept);
    }
    // The FRF must be the average of exactly the hits kept with it.
    if (int(hits.size()) != frf.Averaged() || frf.Averaged() > Setup().HitsPerPoint)
        throw std::runtime_error("The FRF averages " + std::to_string(frf.Averaged()) +
                                 " hits where point " + std::to_string(node) + " takes at most " +
                                 std::to_string(Setup().HitsPerPoint) + " and " +
                                 std::to_string(hits.size()) +
                                 " are held: measure it with the test's settings");

    // Frf.Path is "<take>/frf.uff", so its parent is the take folder that Save removes after the
    // new one is committed.
    const TMeasuredPoint* before = Measured(node);
    // The take this one replaces, by its folder.
    const std::string replaced = before ? fs::path(before->Frf.Path).parent_path().string() : "";
    const std::string stem = "node" + std::to_string(node) + "-take";
    const TChannelTable& table = session.ChannelTable();
    // Sized like the first hit's force signal so every written input has the same length.
    TVec silence; // an input the table leaves unused
    if (!hits.empty()) silence.SetLength(hits.front()->Force.Length());
    // Builds the new point in the manifest copy: one WAV per hit, numbered hit1.wav upward in
    // record order, then the FRF universal file, each with its size and checksum.
    auto write = [&](const std::string& take, int number, TTestManifest& next) {
        TMeasuredPoint p;
        p.Node = node;
        p.Take = number;
        p.Recording = recording;
        p.Time = UtcNow();
        p.Averages = frf.Averaged();
        const int rate = session.SamplesPerSec();
        for (size_t i = 0; i < hits.size(); ++i) {
            const THitRecord& r = store.Records()[hits[i]->Record];
            TTestHit h;
            h.Capture = r.Capture.Index;
            h.StartTime = r.Capture.StartTime;
            h.PeakPercent = r.Capture.PeakPercent;
            h.Clipped = r.Capture.Clipped;
            h.DoubleHit = r.Capture.Quality.DoubleHit;
            h.Warnings = r.Capture.Quality.Warnings(Setup().Channels ? &table : nullptr);
            h.Wav.Path = take + "/hit" + std::to_string(i + 1) + ".wav";
            const std::string path = PathOf(h.Wav);
            // Every input up to the table's highest (the options' two for a
            // two-channel test), each where the table reads it, so the hit
            // reads back through the same table.
            std::vector<const TVec*> responses;
            for (const TVec& x : hits[i]->Responses)
                responses.push_back(&x);
            WriteCaptureWav(path, table.ByInput(&hits[i]->Force, responses, &silence),
                            session.ScaleFactor(), session.BitsPerSample(), rate);
            // The hit file is synced and then checksummed from disk, so the manifest keeps what
            // was actually written.
            SyncFile(path);
            h.Wav.Check = CheckFile(path);
            p.Hits.push_back(std::move(h));
        }
        p.Frf.Path = take + "/frf.uff";
        const std::string text = ::UffText(frf, UffOptions(node));
        WriteFileAtomically(PathOf(p.Frf), text, "universal file");
        // The FRF's checksum comes from the text in memory, matching what FileText recomputes on
        // read.
        p.Frf.Check = {text.size(), Crc32(text.data(), text.size())};

        // The rate is set only by the first saved point; CheckRate and CheckAxis compare against
        // it afterwards.
        if (next.Setup.SampleRate == 0) next.Setup.SampleRate = rate;
        auto& list = next.Points;
        // Any earlier entry for this node is dropped, so a node has at most one point in the
        // manifest and the new take is last.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const TMeasuredPoint& m) { return m.Node == node; }),
                   list.end());
        list.push_back(p);
    };
    Save(PointsFolder, stem, before ? before->Take + 1 : 1,
         "point " + std::to_string(node) + " was not saved; the test is as it was", replaced,
         write);
    // The new take replaces whatever was damaged, so the node's damage record goes.
    FDamaged.erase(node);
}

// --- export ------------------------------------------------------------------------------

std::string TModalTest::UffText() const {
    // Writes the header, the plan's nodes and its lines when there are any, then each usable
    // point's FRF datasets and the fit's datasets.
    TUffHeader header;
    header.Description =
        "Modal test, roving " + std::string(Setup().Roving == rkHammer ? "hammer" : "response");
    std::string out = UffHeaderText(header);
    std::vector<TUffNode> nodes;
    for (const TTestPoint& p : Plan().Points())
        nodes.push_back({p.Node, p.X, p.Y, p.Z, p.Axes});
    out += UffNodesText(nodes);
    if (!Plan().Lines().empty()) {
        std::vector<std::pair<int, int>> lines;
        for (const TTestLine& l : Plan().Lines())
            lines.emplace_back(l.From, l.To);
        out += UffTraceLinesText(lines, "Test lines");
    }
    for (const TTestPoint& pt : Plan().Points()) {
        const TMeasuredPoint* p = Measured(pt.Node);
        // Unmeasured and damaged points are skipped; FileText still throws if a file changed after
        // the test was opened.
        if (!p || Damage(pt.Node)) continue;
        for (const TUffDataset& d : SplitUff(FileText(p->Frf))) {
            const int type = UffFunctionType(d);
            // Only datasets whose function type is 4 or 6 are copied from each point's file.
            if (type == 4 || type == 6) out += d.Text;
        }
    }
    if (const TTestFit* f = Fit())
        for (const TUffDataset& d : SplitUff(FileText(f->ModesUff)))
            if (d.Number == 55) out += d.Text;
    return out;
}
