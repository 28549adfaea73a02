#pragma once
// TFrfChartStack: a frequency response function as three charts stacked on
// one frequency axis: |H| (dB re 1 unit, or linear), its phase in degrees and
// the coherence. Zooming (a rectangle dragged with the left button) or
// panning (the right button held) in any of them moves all three; dragging
// up and left undoes the zoom in all three.
//
//   TFrfChartStack stack(parent);
//   stack.SetFrf(frf.H(), &frf.Coherence(), frf.HzRes(), "(m/s^2)/N", frf.Averaged() > 1);
//   stack.SetModes(modes);
//
// Line 0 (0 Hz) is not drawn: an impact test says nothing there, and a
// logarithmic frequency axis cannot show it.
//
// The three charts always show one frequency range. Unzoomed it is the band
// the hammer excited (from the first line up to where the force has fallen
// 20 dB, rounded up to a readable value): above it |H| is the noise over
// too little force and says nothing of the structure. "Full range" (or a
// double click in any chart) shows every line up to the last.

#include "charts/Chart.h"
#include "spectrum/ModeFinder.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

class TFastLineSeries;
class TFrequencyPanTool;
class TPointSeries;
class TVec;

class TFrfChartStack : public QWidget {
    Q_OBJECT
public:
    explicit TFrfChartStack(QWidget* parent = nullptr);
    ~TFrfChartStack() override;

    TChart* MagnitudeChart() const { return FCharts[0]; }
    TChart* PhaseChart() const { return FCharts[1]; }
    TChart* CoherenceChart() const { return FCharts[2]; }
    TFastLineSeries* MagnitudeSeries() const { return FMagnitude.get(); }
    TFastLineSeries* PhaseSeries() const { return FPhase.get(); }
    TFastLineSeries* CoherenceSeries() const { return FCoherence.get(); }
    TPointSeries* ModeSeries() const { return FModes.get(); }
    // The coherence chart says "n/a" in its plot (one average).
    bool CoherenceNotApplicable() const;

    // h: complex, line k at k * hzRes. coherence: one value per line, or
    // null; shown only when showCoherence (with one average it is 1 by
    // construction and says nothing: the chart reads "n/a"). unit: of H.
    // How far the force has fallen at the top of the band shown.
    static constexpr double BandDropDb = 20;

    // bandTopHz: the top of the excited band (0: not known, the full range).
    void SetFrf(const TVec& h, const TVec* coherence, double hzRes, const QString& unit,
                bool showCoherence, double bandTopHz = 0);
    // Nothing to show (before the first capture).
    void Clear();
    // The unit of H for the axis title while nothing is shown.
    void SetUnit(const QString& unit);

    // Every line (on) or the excited band (off), undoing a zoom.
    void SetFullRange(bool on);
    bool FullRange() const { return FFullRange; }
    // A double click asked for the full range.
    std::function<void()> OnFullRangeRequested;
    // The range shown unzoomed: first line to the band's top (or the last line).
    std::pair<double, double> HomeRange() const;
    // The top of a frequency range the operator chose: a zoom's, or every
    // line's with Full range. 0 while the charts follow the band the hammer
    // excites (their top is that band's, rounded up) and before anything is
    // measured.
    double ChosenTopHz() const;
    // The top of an excited band as the axis shows it: the next of
    // 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8 times a power of ten.
    static double ReadableCeiling(double hz);
    // |H| in dB re 1 unit (the default) or linear.
    void SetDecibels(bool on);
    bool Decibels() const { return FDecibels; }
    void SetLogFrequency(bool on);
    bool LogFrequency() const { return FLogFrequency; }
    // Marks the modes on |H|, each with its frequency and damping.
    void SetModes(const std::vector<TMode>& modes);
    const std::vector<TMode>& Modes() const { return FModeList; }
    // Other FRFs drawn faintly under |H| (a modal test's measured points, to
    // see at a glance that they agree): per curve |H| on the frequency axis
    // given (Hz, line 0 skipped as for H). An empty list removes them.
    void SetOverlay(const std::vector<double>& frequency,
                    const std::vector<std::vector<double>>& magnitudes);
    int OverlayCount() const { return int(FOverlay.size()); }
    // The overlay's curves in colours of their own, in order (several
    // responses told apart); curves beyond the list stay grey.
    void SetOverlayColors(const std::vector<QColor>& colors);
    // The |H| values an overlay curve draws (line 1 on), as MagnitudeValues.
    const std::vector<double>& OverlayValues(int i) const;
    // The mark text of a mode, frequency over damping: "180.0 Hz\n2.00 %".
    static QString ModeText(const TMode& mode);

    // The frequency range shown by all three (a zoom), and back.
    void ZoomFrequency(double lo, double hi);
    void UndoZoom();
    bool Zoomed() const { return FCharts[0]->Zoomed(); }

    // Redraws all three now / when the event loop next runs.
    void Draw();
    void Repaint();

    // The values drawn, line 1 on. Magnitude from |H|: 20 log10 |H| (a line
    // of 0 reads NaN, drawn as a gap) or |H| itself; phase: degrees in
    // -180..180.
    static void MagnitudeValues(const std::vector<double>& abs, bool decibels,
                                std::vector<double>& y);
    static void PhaseValues(const TVec& h, std::vector<double>& y);

private:
    void FillMagnitude();
    void FillOverlay();
    void ShowModes();
    void ShowUnit();
    void FollowZoom(TChart* from);
    void FollowUndoZoom(TChart* from);
    // The home range on every chart that is not zoomed.
    void ShowHome();

    TChart* FCharts[3] = {};
    std::unique_ptr<TFastLineSeries> FMagnitude, FPhase, FCoherence;
    std::unique_ptr<TPointSeries> FModes;
    QCPItemText* FCoherenceNote = nullptr; // owned by its chart
    std::unique_ptr<TFrequencyPanTool> FPan[3];
    std::vector<TMode> FModeList;
    std::vector<double> FAbs; // |H| from line 1, for a dB/linear switch
    std::vector<double> FPhaseDegrees; // from line 1, before the wrap breaks
    std::vector<std::unique_ptr<TFastLineSeries>> FOverlay;
    std::vector<std::vector<double>> FOverlayAbs;
    QString FUnit;
    double FFirstLineHz = 0, FLastLineHz = 0, FBandTopHz = 0;
    bool FFullRange = false;
    bool FDecibels = true;
    bool FLogFrequency = false;
    bool FFollowing = false; // one chart's zoom is being copied to the others
};
