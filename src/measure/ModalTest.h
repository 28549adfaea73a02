#pragma once
// TModalTest: a modal test on disk, one folder that is the whole record of
// it:
//
//   DIR/test.json                     the manifest (TTestManifest): plan, setup,
//                                     and per measured point its files, sizes, CRCs
//   DIR/points/node7-take1/frf.uff    the point's averaged FRF: H, coherence and
//                                     both autospectra, its node and direction in
//                                     record 6
//   DIR/points/node7-take1/hit1.wav   the raw force and response of each accepted
//                                     hit, stereo, at the recording's bit depth
//   DIR/modes/fit1/modes.csv          the kept fit: its modes, their shapes at the
//   DIR/modes/fit1/shapes.csv         points, and both as a universal file (55)
//   DIR/modes/fit1/modes.uff
//
// A point is saved from a measurement session, its hit source: the session's
// FRF average and the raw captures of its counted, accepted hits. A save
// writes and syncs the point's files in a folder of their own that nothing
// refers to yet, then replaces the manifest (written beside it, synced,
// renamed, the folder synced), and only then removes the files of the take
// it replaced. A crash at any instant leaves the manifest of before the save
// or of after it, with all of its files: the point in flight may be lost,
// nothing else. A fit is kept the same way, in a folder of its own under
// modes/, and replaces the fit before it only once the manifest names it.
// Folders under points/ and modes/ that the manifest does not name, and
// temporary manifests, are what a crash or a failed save left, and the next
// save removes them.
//
// Opening checks everything before anything is written: a manifest of a
// newer format or one that cannot be read, a path that leaves the folder,
// or a file of the kept fit missing or of another size or CRC is refused
// with a message naming the file. A file of a measured point missing or of
// another size or CRC only marks that point damaged: the rest of the test
// stays usable (the fit and the export leave the point out and say so),
// and measuring the point again replaces the damaged take.
//
// The settings that define the frequency axis are the test's (TTestSetup);
// a session measuring for the test gets them from Configure, and a recording
// at another rate is refused with AxisMessage.

#include "files/UffFunctions.h"
#include "measure/TestManifest.h"
#include "modal/FrfSet.h"
#include "modal/KeptModes.h"
#include "modal/ShapeGeometry.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TMeasureSession;
class TModalFit;
struct TFitSettings;

class TModalTest {
public:
    static constexpr const char* ManifestName = "test.json";
    static constexpr const char* PointsFolder = "points";
    static constexpr const char* ModesFolder = "modes";
    static constexpr const char* AxisMessage = "the test's points must share one frequency axis";

    // A new test in folder, which must not exist or be empty. Raises on a
    // setup CheckTestSetup refuses or a folder that cannot be written.
    static TModalTest Create(const std::string& folder, const TTestPlan& plan,
                             const TTestSetup& setup);
    // Raises when the folder holds no test or one that cannot be trusted.
    static TModalTest Open(const std::string& folder);

    const std::string& Folder() const { return FFolder; }
    const TTestPlan& Plan() const { return FManifest.Plan; }
    const TTestSetup& Setup() const { return FManifest.Setup; }
    const TTestManifest& Manifest() const { return FManifest; }
    // The measured point of this node, or null; good until the next save
    // (Plan() and Setup() stay valid across saves).
    const TMeasuredPoint* Measured(int node) const;
    int MeasuredCount() const { return int(FManifest.Points.size()); }
    // Why point `node`'s take cannot be used ("frf.uff checksum", "hit2.wav
    // missing"), or null when it is intact or not measured.
    const std::string* Damage(int node) const;
    // The damaged points, in plan order.
    std::vector<int> DamagedNodes() const;
    // A point is done when its take holds the hits the test takes and is
    // intact. A take saved short of hits (the operator moved on) is measured
    // but not done, and so is a damaged one.
    bool Done(int node) const;
    // The plan's points that are done.
    int DoneCount() const;
    // Where measuring goes on: the first point after `after` in plan order
    // (wrapping round) that has no take; 0 when every point has one. A take
    // short of hits or damaged is measured again only when the operator
    // chooses it, since the new take replaces it.
    int NextToMeasure(int after = 0) const;
    // The full path of a file of the test.
    std::string PathOf(const TTestFile& file) const;
    // The text of a file of the test; raises "<path> is damaged ..." when
    // its size or CRC is not the one the manifest keeps.
    std::string FileText(const TTestFile& file) const;

    // Raises "<source> records R samples/s; the test's points are at T
    // samples/s: the test's points must share one frequency axis" when the
    // test's rate is known and differs.
    void CheckRate(int rate, const std::string& source) const;
    // Raises with AxisMessage when the session's settings would make an FRF
    // on another axis or in other units than the test's.
    void CheckAxis(const TMeasureSession& session) const;
    // Sets the session up to measure point `node` at `rate` (the test's when
    // known): FRF mode, the test's axis, trigger and force window, a finite
    // average of HitsPerPoint, the point's and the fixed node's directions.
    // Raises on a node not in the plan or another rate.
    void Configure(TMeasureSession& session, int node, int rate) const;
    // The nodes and directions of a point's FRF: the response and the
    // reference (force) ends, by the roving kind.
    TUffOptions UffOptions(int node) const;

    // Saves point `node` from the session: its FRF average and the raw
    // captures of its counted, accepted hits (at most HitsPerPoint: a
    // session set up by Configure stops counting there). A point measured before is replaced (its
    // take number goes up). recording names where the hits came from. Raises when there is nothing
    // to save, the node is not in the plan, the session is not on the test's axis, the test changed
    // on disk since it was opened, or a write fails; the test is then as it was.
    void SavePoint(int node, const TMeasureSession& session, const std::string& recording);

    // --- the modal fit of the test ----------------------------------------------------
    // The FRFs of the intact measured points in plan order (TFrf::ResponseNode
    // and ReferenceNode, with their directions: the point and the fixed end
    // by the roving kind), with the force autospectra that tell the band the
    // hammer excited (TFrfSet::ExcitedBandTop). The damaged points (also
    // those whose FRF file changed since the test was opened) are left out
    // and listed in leftOut. Raises when no intact point is measured.
    TFrfSet FrfSet(std::vector<int>* leftOut = nullptr) const;
    // Keeps fit, made from FrfSet() with settings (as it ran, the band
    // resolved), as the test's fit: its files are written and synced in
    // modes/fitN, then the manifest names them, then the fit it replaces
    // goes; a crash leaves the old fit or the new one. Raises, the test as
    // it was, when the test changed on disk since it was opened or a write
    // fails.
    void SaveFit(const TModalFit& fit, const TFitSettings& settings);
    // Keeps fit as SaveFit does when it found a mode: an empty fit would
    // only hide the one kept before. Returns whether it was kept.
    bool KeepFit(const TModalFit& fit, const TFitSettings& settings);
    // The kept fit, or null; good until the next save.
    const TTestFit* Fit() const { return FManifest.Fit ? &*FManifest.Fit : nullptr; }
    // A point was measured, or measured again, since the kept fit: its
    // modes are not those of the test's intact points as they are now.
    // False without a fit.
    bool FitOutOfDate() const;
    // The kept fit's modes with their shapes at the points, read from its
    // files. Raises when no fit is kept or a file is damaged.
    std::vector<TKeptMode> KeptModes() const;

    // What the test's fit is drawn on: the plan's points and lines, its
    // intact measured points filled, the others hollow.
    TShapeGeometry Geometry() const;

    // One universal file: 151, 164, 15 (the plan's points), 82 (its lines,
    // if any), the FRF and coherence of every intact measured point, in
    // plan order, and with a kept fit one dataset 55 per mode (its shape at
    // the points, three translations per node).
    std::string UffText() const;

private:
    TModalTest() = default;
    static std::string UtcNow();
    // Checks the manifest's paths and the kept fit's files (raising), and
    // notes which points are damaged.
    void Verify();
    // Safe relative path inside the folder; raises naming the manifest.
    void CheckPath(const std::string& relative, const std::string& where) const;
    // What a crash or a failed save left: temporary manifests, and folders
    // under points/ and modes/ that the manifest does not name.
    void RemoveStrays() const;
    // Writes new files into the new folder (its path relative to the test's
    // folder), numbered n, and records them in the manifest to be.
    using TWriteFiles = std::function<void(const std::string& folder, int n, TTestManifest& next)>;
    // The steps every save takes, in order: the folder locked, the manifest
    // on disk checked to be the one opened, leftovers removed; a new folder
    // <parent>/<stem>N made (N from first, the first free) and filled by
    // write; its names synced; the manifest replaced; then the folder
    // `replaced` (relative; empty: none) removed. A failure removes the new
    // folder and raises "<reason> (<failed>)", the test as it was.
    void Save(const std::string& parent, const std::string& stem, int first,
              const std::string& failed, const std::string& replaced, const TWriteFiles& write);

    std::string FFolder;
    TTestManifest FManifest;
    std::map<int, std::string> FDamaged; // node -> why its take cannot be used
};
