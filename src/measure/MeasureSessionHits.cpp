// The FRF data path of the measurement session: a capture from the recorder
// to the average, and the hits it is kept with. ProcessCapture screens a
// capture and, when it counts, analyses it into the spectrum's average and
// the FRF estimator (Replay) and keeps its raw channels in the hit store;
// what leaves the store is folded into the base first (MakeRoom), and a
// verdict on a kept hit or a new force window rebuilds the average from the
// base and the kept, accepted hits (Rebuild). Where the loop goes after a
// capture is in MeasureSessionLoop.cpp.
#include "measure/MeasureSession.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

// --- a capture into the average ------------------------------------------------------------------

void TMeasureSession::ProcessCapture() {
    FBadCapture = false;
    TVec& data = SignalForce.Data();
    // One pass finds both ends: the clip test on the raw values, the peak
    // from them (scaling by a positive factor keeps the same extremes).
    double lo = 0, hi = 0;
    const bool any = MinMax(data, lo, hi);
    const bool forceClipped = any && (hi >= FPosFullScale || lo <= FNegFullScale);
    data.Scale(FScaleFactor);
    FRawSignal.Copy(data);
    const bool frf = FMeasurement == mtFrf;
    if (frf) {
        // Every channel in the same units.
        for (size_t k = 0; k < FRawResponses.size(); ++k) {
            FResponseSignals[k]->Data().Scale(FScaleFactor);
            FRawResponses[k].Copy(FResponseSignals[k]->Data());
        }
    }

    TCaptureResult r;
    r.Index = ++FCaptureIndex;
    const int n = FRawSignal.Length();
    if (n > 0 && !FRawSignal.Complex())
        r.Quality = AssessCapture(n, frf && FFrfShownTop ? *FFrfShownTop : FSettings.EndFrequency);
    // The force's clip test and the response's overload count alike.
    FBadCapture = forceClipped || r.Quality.ResponseOverload;
    const bool doubleRejected = FSettings.RejectDoubleHits && r.Quality.DoubleHit;
    FProblemCapture = FBadCapture || doubleRejected;
    if (FProblemCapture) Alert(alCaptureProblem);
    const bool excluded = std::binary_search(FExcluded.begin(), FExcluded.end(), r.Index);
    const bool rejected = (FSettings.AutoReject && FBadCapture) || doubleRejected || excluded;

    // A window chosen since the last capture begins a new average here, with
    // a new hit list; a capture that is not analysed leaves the old one on
    // show.
    if (!rejected) ApplyPendingWindow();

    // Room in the store first: what leaves it is folded into the base.
    int responseSamples = 0;
    for (const TVec& x : Responses())
        responseSamples += x.Length();
    const size_t bytes = THitStore::CaptureBytes(n, responseSamples);
    bool folded = false;
    const bool keep = MakeRoom(bytes, folded);
    if (keep && FHits.Kept().empty()) {
        // While nothing is kept the running average is all there is; the
        // first capture kept starts from it.
        SpectrumAnalyzerForce.Stats().SaveState(FBase);
        if (frf) FFrfBase = Frf;
    }

    const uint32_t before = SpectrumAnalyzerForce.Stats().Averaged();
    if (!rejected) {
        AnalyseForceWindow(true);
    } else {
        // Rejected: neither analysed nor counted. A fold left the output
        // showing the folded capture: the average again.
        if (folded && SpectrumAnalyzerForce.Stats().Averaged() > 0) SpectrumAnalyzerForce.Refresh();
        SignalForce.Data().Copy(FRawSignal);
        CutForceWindow();
        if (FCreated) FObserver->ForceWindowApplied();
        LineCountCheck();
    }
    SetAverageCount(SpectrumAnalyzerForce.Stats().Averaged());

    // The recorder's scan stops on the trigger sample; the block starts the
    // pre-trigger delay and one sample before it.
    const int ch = SignalIn.TriggerChannel();
    r.StartFrame = SignalIn.ScanPosition(ch) - SignalIn.TriggerDelay() - 1;
    r.StartTime =
        FSettings.SamplesPerSec > 0 ? double(r.StartFrame) / FSettings.SamplesPerSec : 0.0;
    r.PeakPercent = any ? std::max(std::fabs(hi * FScaleFactor), std::fabs(lo * FScaleFactor)) : 0.0;
    r.Clipped = FBadCapture;
    r.ForceClipped = forceClipped;
    r.Counted = FSettings.AveragingKind == akNone
                    ? !rejected
                    : SpectrumAnalyzerForce.Stats().Averaged() > before;
    THitRecord record;
    record.Capture = r;
    record.AutoRejected = rejected;
    record.Accepted = !rejected;
    FHits.Add(record, FRawSignal, Responses(), keep);
    FObserver->CaptureProcessed(r);
    if (OnCapture) OnCapture(r);

    // Where the loop goes next.
    MoveOnAfterCapture();
    Changed();
}

THitQuality TMeasureSession::AssessCapture(int n, double shownTopHz) {
    const double rate = FSettings.SamplesPerSec;
    // Percent of full scale: full scale is 100.
    if (FMeasurement != mtFrf || FRawResponses.size() == 1) {
        // One response keeps the two-channel record ("response overloaded"),
        // as saved reports and hit lists have always shown it.
        const TVec* x = FMeasurement == mtFrf ? &FRawResponses[0] : nullptr;
        const bool with = x && x->Length() == n && !x->Complex();
        return AssessHit(FRawSignal.Values(), with ? x->Values() : nullptr, n, rate, 100.0,
                         shownTopHz);
    }
    FScreenChannels.assign(FCaptureTargets.size(), nullptr);
    if (const TChannelRow* f = FChannelTable.Force())
        FScreenChannels[f->Channel - 1] = FRawSignal.Values();
    for (size_t k = 0; k < FRawResponses.size(); ++k)
        if (FRawResponses[k].Length() == n && !FRawResponses[k].Complex())
            FScreenChannels[FResponseRows[k].Channel - 1] = FRawResponses[k].Values();
    return AssessHit(FChannelTable, FScreenChannels, n, rate, 100.0, shownTopHz);
}

void TMeasureSession::CutForceWindow() {
    TVec& data = SignalForce.Data();
    if (FForceIndex < data.Length()) data.SetZero(FForceIndex, data.Length() - FForceIndex);
}

void TMeasureSession::LineCountCheck() {
    if (SpectrumAnalyzerForce.Length() != FAnalLen) {
        FAnalLen = SpectrumAnalyzerForce.Length();
        FObserver->Message(LineCountMessage);
    }
}

bool TMeasureSession::Replay(const TVec& force, std::span<const TVec> responses) {
    SignalForce.Data().Copy(force);
    CutForceWindow();
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    const uint32_t before = stats.Averaged();
    SpectrumAnalyzerForce.Update();
    const bool counted = stats.Averaging() == avNone || stats.Averaged() > before;
    if (FMeasurement == mtFrf && counted) Frf.Add(force, responses, FForceIndex);
    return counted;
}

void TMeasureSession::AnalyseForceWindow(bool count) {
    if (count) {
        ++FAverageCount;
        // The same steps a rebuild takes, so both give the same bits.
        Replay(FRawSignal, Responses());
    } else {
        // Analysed for the view only: the average is left as it was.
        CutForceWindow();
        TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
        stats.SaveState(FScratch);
        SpectrumAnalyzerForce.Update();
        stats.RestoreState(FScratch);
        if (stats.Averaging() != avNone && stats.Averaged() > 0) SpectrumAnalyzerForce.Refresh();
    }
    if (FCreated) FObserver->ForceWindowApplied();
    LineCountCheck();
    FCanSave = count;
}

// --- the average ---------------------------------------------------------------------------------

void TMeasureSession::RestartAveraging(bool clear) {
    if (clear) RestoreOwnFormat();
    // Starting over anyway: a window chosen meanwhile applies now.
    if (FWindowPending) {
        FWindowPending = false;
        SpectrumAnalyzerForce.SetWindow(WindowInUse());
    }
    if (clear) {
        SignalForce.Data().SetZero();
        FRawSignal.Copy(SignalForce.Data());
    }
    // The average starts over first, so what is on show afterwards is the
    // cleared capture and not a blend of it with the old average.
    SpectrumAnalyzerForce.ResetAveraging();
    ConfigureFrf();
    ResetHits();
    if (FCreated) AnalyseForceWindow(false);
    FResetEnabled = FRecording;
    if (FRecording) {
        if (FRecordingMode == rmContinuous)
            SetReset(rcSearching, 2, true);
        else if (FSettings.ResetMode == rsAuto &&
                 FAverageCount < uint32_t(std::max(FSettings.MaxAverages, 0)))
            SetReset(rcAuto, 2, true);
        else {
            SetReset(rcReset, 3, true);
            // A finished average leaves the recorder triggered: the operator
            // re-arms it.
            if (FState == ssFinished) SetState(ssWaitingForReset);
        }
    }
    SetAverageCount(0);
    Changed();
}

void TMeasureSession::SetAverageCount(uint32_t n) {
    FAverageCount = n;
    FCanResetAverage = n > 0;
    if (int64_t(n) >= FSettings.MaxAverages) SetReset(rcInactive, -1, false);
    FObserver->AverageCountChanged(n);
}

// --- the hits of the average ---------------------------------------------------------------------

void TMeasureSession::ResetHits() {
    // The base is taken when the first capture is kept.
    FHits.Clear();
    FObserver->HitsChanged();
}

bool TMeasureSession::MakeRoom(size_t bytes, bool& folded) {
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    folded = false;
    while (FHits.MustEvict(bytes)) {
        const THitRecord& r = FHits.OldestKept();
        // Without an average there is nothing to fold into: each capture
        // replaces the one before.
        if (r.Accepted && FSettings.AveragingKind != akNone) {
            if (!folded) stats.SaveState(FScratch);
            folded = true;
            stats.RestoreState(FBase);
            SignalForce.Data().Copy(FHits.OldestForce());
            CutForceWindow();
            SpectrumAnalyzerForce.Update();
            stats.SaveState(FBase);
            if (FMeasurement == mtFrf)
                FFrfBase.Add(FHits.OldestForce(), FHits.OldestResponses(), FForceIndex);
        }
        FHits.EvictOldest();
    }
    if (folded) stats.RestoreState(FScratch);
    return FHits.Fits(bytes);
}

void TMeasureSession::Rebuild() {
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    std::deque<THitRecord>& records = FHits.Records();
    const auto& kept = FHits.Kept();
    int replayed = 0;
    if (FSettings.AveragingKind == akNone) {
        // Each capture replaces the one before: only the newest accepted one
        // is analysed again.
        for (const auto& k : kept)
            records[k->Record].Capture.Counted = records[k->Record].Accepted;
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            if (records[(*it)->Record].Accepted) {
                Replay((*it)->Force, (*it)->Responses);
                ++replayed;
                break;
            }
    } else if (!kept.empty()) {
        // With nothing kept the running average is already what it is.
        stats.RestoreState(FBase);
        if (FMeasurement == mtFrf) Frf = FFrfBase;
        for (const auto& k : kept) {
            THitRecord& r = records[k->Record];
            r.Capture.Counted = r.Accepted && Replay(k->Force, k->Responses);
            if (r.Accepted) ++replayed;
        }
    }
    SignalForce.Data().Copy(FRawSignal);
    if (replayed == 0) {
        // Nothing of the store went in: the capture on show with the new
        // window, the average (the base) as it is.
        AnalyseForceWindow(false);
    } else {
        CutForceWindow();
        if (FCreated) FObserver->ForceWindowApplied();
        LineCountCheck();
    }
    FCanSave = false;
    SetAverageCount(stats.Averaged());
    AfterRebuild();
}

void TMeasureSession::SetHitAccepted(int captureIndex, bool accepted) {
    THitRecord* r = FHits.Find(captureIndex);
    if (!r)
        throw std::runtime_error("Capture " + std::to_string(captureIndex) +
                                 " is not among the hits of this average");
    if (!r->Kept)
        throw std::runtime_error(
            "Capture " + std::to_string(captureIndex) +
            " can no longer be reviewed: only the newest captures are kept (" +
            std::to_string(FHits.Budget() >> 20) + " MiB)");
    if (r->Accepted == accepted) return;
    r->Accepted = accepted;
    Rebuild();
    FObserver->HitsChanged();
    Changed();
}

void TMeasureSession::SetExcludedCaptures(std::vector<int> indices) {
    std::sort(indices.begin(), indices.end());
    FExcluded = std::move(indices);
}
