/*
 * Runs one recording through a measurement session set up by the test and saves what it yields as
 * one point of the test. Run first reads only the WAV header and closes the file, refusing a point
 * not in the plan, one channel, a rate other than the test's, or captures that would be too long.
 * It then builds a session with no devices of its own, sets its options and the test's
 * configuration, and lets a TFileRun feed it the recording. SavePoint is the last step and runs
 * only when some capture was counted, so every earlier refusal leaves the test unchanged.
 */
#include "measure/PointRun.h"

#include "files/WavReader.h"
#include "measure/MeasureSession.h"
#include "measure/ModalTest.h"

#include <filesystem>
#include <stdexcept>

TFileRun::TResult TPointRun::Run(int node, const std::string& path, const TOptions& o) {
    if (!FTest.Plan().Find(node))
        throw std::runtime_error("Point " + std::to_string(node) + " is not in the test's plan");
    const std::string quoted = "\"" + path + "\"";
    TWavReader reader;
    reader.Open(path);
    const int rate = reader.SampleRate();
    const int channels = reader.Channels();
    const int64_t frames = reader.Frames();
    const int stored = reader.BitsPerSample();
    const bool floating = reader.FloatingPoint();
    reader.Close();
    if (channels < 2)
        throw std::runtime_error(quoted + " has one channel: an FRF needs the force and the "
                                          "response on two channels");
    FTest.CheckRate(rate, quoted);
    const int length = FTest.Setup().Length;
    // Compared in 64 bits so that seconds times rate cannot overflow an int. For example, a length
    // of 40000 samples at 8000 samples/s lasts 5 s.
    if (int64_t(length) > int64_t(TAcquisitionSettings::MaxCaptureSeconds) * rate)
        throw std::runtime_error(quoted + " records " + std::to_string(rate) +
                                 " samples/s: the test's captures of " + std::to_string(length) +
                                 " samples would last more than " +
                                 std::to_string(TAcquisitionSettings::MaxCaptureSeconds) + " s");
    // The clip test needs the recording's own depth; other formats are read
    // as 32-bit.
    const int bits = !floating && (stored == 16 || stored == 24 || stored == 32) ? stored : 32;

    // No devices of its own: the file run brings the simulated ones.
    TMeasureSession session(nullptr, nullptr, nullptr);
    // Passes each session message on to OnMessage. It holds a reference to the member, and when no
    // handler is set the message is dropped.
    struct TReport : TSessionObserver {
        const std::function<void(const std::string&)>& Say;
        explicit TReport(const std::function<void(const std::string&)>& say) : Say(say) {}
        void Message(const std::string& text) override {
            if (Say) Say(text);
        }
    } report(OnMessage);
    session.SetObserver(&report);
    session.SetBitsPerSample(bits);
    session.SetAutoReject(o.AutoReject);
    session.SetRejectDoubleHits(o.RejectDoubleHits);
    FTest.Configure(session, node, rate);
    session.SetExcludedCaptures(o.ExcludeCaptures);

    TFileRun run(session);
    run.OnCapture = OnCapture;
    const TFileRun::TResult r = run.Run({path, rate, frames, channels}, bits);
    if (r.Captures.empty())
        throw std::runtime_error("No capture found in " + quoted +
                                 ": nothing crosses the trigger level");
    // Captures can all be rejected by auto-reject, by double hits or by exclusion, which would
    // leave no average to save.
    bool counted = false;
    for (const TCaptureResult& c : r.Captures)
        counted = counted || c.Counted;
    if (!counted)
        throw std::runtime_error("No capture in " + quoted +
                                 " was counted: every one was rejected");
    // Only the file name, not its folder, is kept as the point's recording. A failed save raises
    // and leaves the test as it was.
    FTest.SavePoint(node, session, std::filesystem::path(path).filename().string());
    return r;
}
