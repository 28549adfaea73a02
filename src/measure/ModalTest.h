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
//
// A point is saved from a measurement session, its hit source: the session's
// FRF average and the raw captures of its counted, accepted hits. A save
// writes and syncs the point's files in a folder of their own that nothing
// refers to yet, then replaces the manifest (written beside it, synced,
// renamed, the folder synced), and only then removes the files of the take
// it replaced. A crash at any instant leaves the manifest of before the save
// or of after it, with all of its files: the point in flight may be lost,
// nothing else. Folders under points/ that the manifest does not name, and
// temporary manifests, are what a crash or a failed save left, and the next
// save removes them.
//
// Opening checks everything before anything is written: a manifest of a
// newer format, a file of a point missing, of another size or CRC, or a path
// that leaves the folder is refused with a message naming the file.
//
// The settings that define the frequency axis are the test's (TTestSetup);
// a session measuring for the test gets them from Configure, and a recording
// at another rate is refused with AxisMessage.

#include "files/UffWriter.h"
#include "measure/TestManifest.h"

#include <string>
#include <vector>

class TMeasureSession;

class TModalTest {
public:
    static constexpr const char* ManifestName = "test.json";
    static constexpr const char* PointsFolder = "points";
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
    // The first unmeasured point after `after` in plan order (wrapping
    // round), 0 when all are measured.
    int NextUnmeasured(int after = 0) const;
    // The full path of a file of the test.
    std::string PathOf(const TTestFile& file) const;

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

    // One universal file: 151, 164, 15 (the plan's points), 82 (its lines,
    // if any), and the FRF and coherence of every measured point, in plan
    // order. The mode shapes (55) join once a fit is kept in the test.
    std::string UffText() const;

private:
    TModalTest() = default;
    void Verify() const;
    // Safe relative path inside the folder; raises naming the manifest.
    void CheckPath(const std::string& relative, const std::string& where) const;
    void RemoveStrayTakes() const;

    std::string FFolder;
    TTestManifest FManifest;
};
