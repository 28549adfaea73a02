/*
 * Decides where the spectrum mark cursor points and which marks a click stores. MoveTo snaps the
 * pointer to a peak line, redraws the spectrum's committed marks, then adds candidates for the
 * mark mode; Click turns the current candidate into marks through CommitMark. FReference carries
 * the first peak of a sideband or modes pair between two clicks, with -1 meaning none. FDisplayed
 * keeps one record per drawn point in point order, which GetMarkText indexes.
 */
#include "charts/SpectrumMarker.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "charts/PeakSearch.h"
#include "spectrum/SpectrumAnalyzer.h"
#include "vec/NumberPattern.h"

// A logarithmic analyser gives its dB value, so marks carry dB then; any other spectrum gives its
// plain amplitude.
double TSpectrumMarker::AmpltOf(TSpectrum& s, double freq) {
    auto* a = dynamic_cast<TSpectrumAnalyzer*>(&s);
    return a && a->Logarithmic() ? a->LogAmpltAt(freq) : s.AmpltAt(freq);
}

std::string TSpectrumMarker::Format(double value, const std::string& pattern) const {
    return FormatNumber(value, pattern, DecimalSeparator);
}

void TSpectrumMarker::ClearDisplayed() {
    if (Points) Points->ClearPoints();
    FDisplayed.clear();
}

void TSpectrumMarker::AddMarkPoint(const TMarkRecord& r, const std::string& label) {
    const double y = Part == sppPhase ? r.Phase : r.Amplt;
    // A point that cannot be drawn is left out, and so is its record, so
    // that point i keeps the callout of record i.
    if (!std::isfinite(r.Freq) || !std::isfinite(y)) return;
    if (Points) Points->AddPoint(r.Freq, y, label);
    FDisplayed.push_back(r);
}

// Frequencies outside start to stop give no point, and a candidate whose y already appears among
// the points is skipped rather than drawn twice.
void TSpectrumMarker::ShowCandidate(TSpectrum& s, double freq) {
    TMarkRecord r;
    r.Freq = freq;
    if (freq < s.StartFrequency() || freq > s.StopFrequency()) return;
    r.Amplt = AmpltOf(s, freq);
    r.Phase = s.PhaseAt(freq);
    const double y = Part == sppPhase ? r.Phase : r.Amplt;
    if (Points && Points->HasY(y)) return;
    AddMarkPoint(r, Format(freq, FreqFormat));
}

// Rebuilds every point from scratch; sorting the marks by frequency first keeps FDisplayed in
// point order. OnMarksShown hears whether any mark exists, even if some were undrawable.
void TSpectrumMarker::ShowSpectrumMarks(TSpectrum& s) {
    if (!Points) return;
    ClearDisplayed();
    TMarkList& marks = s.Marks();
    marks.SortByFreq();
    for (int i = 0; i < marks.Count(); ++i) {
        const TMarkRecord& r = *marks[i];
        // Odd labels go to a second row so that neighbours do not collide.
        std::string label = Format(r.Freq, FreqFormat);
        if (i % 2 == 1) label.insert(label.begin(), ChartLineSeparator);
        AddMarkPoint(r, label);
    }
    if (OnMarksShown) OnMarksShown(marks.Count() > 0);
}

void TSpectrumMarker::MoveTo(TSpectrum& s, double f, const TMarkAxisView& view) {
    const double start = s.StartFrequency(), hz = s.HzRes();
    double q = hz > 0 ? std::trunc((f - start) / hz) : 0.0;
    // Line 0 (DC) is never a target.
    int k = q < 1 || !std::isfinite(q) ? 1 : q > s.Length() ? s.Length() : int(q);
    k = FindPeakLine(s.Amplt().Values(), s.Amplt().Length(), k, view.Minimum, view.Maximum, hz,
                     view.Pixels);
    ShowSpectrumMarks(s);
    const double lineFreq = k * hz + start;
    const double p = s.PeakFrequency(lineFreq);
    switch (MarkMode) {
    case mmSingle:
        ShowCandidate(s, p);
        FCurrent.Freq = p;
        FReference = -1;
        break;
    case mmHarmonic:
        for (int n = 1; n <= s.Harmonics(); ++n)
            ShowCandidate(s, n * p);
        FCurrent.Freq = p;
        FReference = -1;
        break;
    case mmSideBand:
    case mmModes:
        if (FReference == -1) {
            ShowCandidate(s, p);
            FCurrent.Freq = p;
        } else if (MarkMode == mmSideBand) {
            ShowCandidate(s, p);
            // Sideband example: reference 50 Hz and peak 53 Hz show 53, the mirror 47 and the
            // spacing 3.
            ShowCandidate(s, 2 * FReference - p);
            ShowCandidate(s, std::fabs(FReference - p));
            // The current mark stays on the line, not the peak; Click snaps it to a peak again.
            FCurrent.Freq = lineFreq;
        } else {
            // The peak of the peak, p2, gives the pair p2 - reference and p2 + reference.
            const double p2 = s.PeakFrequency(p);
            ShowCandidate(s, p);
            ShowCandidate(s, p2 - FReference);
            ShowCandidate(s, p2 + FReference);
            FCurrent.Freq = lineFreq;
        }
        break;
    case mmFreeStyle: {
        // Free style skips the peak search and the clamping of k, and only rounds down to a line.
        const double fr = (hz > 0 ? std::trunc((f - start) / hz) : 0.0) * hz + start;
        ShowCandidate(s, fr);
        FCurrent.Freq = fr;
        FReference = -1;
        break;
    }
    }
    // Both lists are sorted stably by frequency, and each point's x is its record's Freq, so index
    // i still names the same mark in both.
    std::stable_sort(FDisplayed.begin(), FDisplayed.end(),
                     [](const TMarkRecord& a, const TMarkRecord& b) { return a.Freq < b.Freq; });
    if (Points) Points->SortByX();
}

// Adds FCurrent unless a mark of exactly that frequency exists; then toggle removes it, and
// without toggle nothing changes. Out of range frequencies are dropped.
void TSpectrumMarker::CommitMark(TSpectrum& s, bool toggle) {
    const double m = FCurrent.Freq;
    TMarkList& marks = s.Marks();
    int found = -1;
    for (int i = 0; i < marks.Count() && found < 0; ++i)
        if (marks[i]->Freq == m) found = i;
    if (found < 0) {
        if (!(s.StartFrequency() <= m && m <= s.StopFrequency())) return;
        TMarkRecord r = FCurrent;
        r.Amplt = AmpltOf(s, m);
        r.Phase = s.PhaseAt(m);
        marks.Add(r);
        // Here the mark lives only while PeakFilter runs on its index; it is then deleted and
        // Execute called, so the list ends as it began.
        if (PeakFilterMode) {
            const int index = marks.Count() - 1;
            try {
                s.PeakFilter(index);
            } catch (...) {
                // A failed filter leaves no stray mark behind.
                marks.Delete(index);
                throw;
            }
            marks.Delete(index);
            s.Execute();
        }
        ShowSpectrumMarks(s);
    } else if (toggle) {
        marks.Delete(found);
        ShowSpectrumMarks(s);
    }
}

// Returns true unless this click set a new reference; single and free style keep the -1 MoveTo
// left.
bool TSpectrumMarker::Click(TSpectrum& s) {
    double m = FCurrent.Freq;
    switch (MarkMode) {
    case mmSingle:
    case mmFreeStyle:
        CommitMark(s, true);
        break;
    case mmHarmonic: {
        // Every multiple of the peak is committed without toggle, so harmonics already marked
        // stay; FCurrent ends on the last harmonic.
        const double q = s.PeakFrequency(m);
        for (int n = 1; n <= s.Harmonics(); ++n) {
            FCurrent.Freq = n * q;
            CommitMark(s, false);
        }
        break;
    }
    case mmSideBand:
    case mmModes:
        m = s.PeakFrequency(m);
        FCurrent.Freq = m;
        if (FReference == -1) {
            FReference = m;
            CommitMark(s, false);
            break;
        }
        CommitMark(s, false);
        if (MarkMode == mmSideBand) {
            FCurrent.Freq = 2 * FReference - m;
            CommitMark(s, false);
            FCurrent.Freq = std::fabs(FReference - m);
            CommitMark(s, false);
        } else {
            const double e = s.PeakFrequency(m);
            FCurrent.Freq = e - FReference;
            CommitMark(s, false);
            FCurrent.Freq = e + FReference;
            CommitMark(s, false);
        }
        FReference = -1;
        break;
    }
    return FReference == -1;
}

void TSpectrumMarker::ClearMarks(TSpectrum* s) {
    if (s) s->Marks().Clear();
    FReference = -1;
    ClearDisplayed();
    if (OnMarksShown) OnMarksShown(false);
}

// Index is a point index; for the phase part only the phase is shown, whatever MarkType says.
bool TSpectrumMarker::GetMarkText(int index, std::string& text) const {
    if (index < 0 || index >= int(FDisplayed.size())) return false;
    const TMarkRecord& r = FDisplayed[index];
    if (Part == sppPhase) {
        text = Format(r.Phase, PhaseFormat);
        return true;
    }
    switch (MarkType) {
    case mtAmplt:
        text = Format(r.Amplt, AmpltFormat);
        break;
    case mtPhase:
        text = (LabelHeaders ? "P=" : "") + Format(r.Phase, PhaseFormat);
        break;
    case mtAmpltPhase:
        text = (LabelHeaders ? "A=" : "") + Format(r.Amplt, AmpltFormat) + ChartLineSeparator +
               (LabelHeaders ? "P=" : "") + Format(r.Phase, PhaseFormat);
        break;
    }
    return true;
}
