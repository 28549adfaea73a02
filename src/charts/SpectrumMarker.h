#pragma once
// TSpectrumMarker: the decisions of the spectrum mark cursor, without pixels.
// Given the pointer's frequency it chooses the tentative marks (snapped to
// the strongest line near the pointer, or a harmonic series, sideband pair or
// pair of modes around a reference peak); a click commits marks into the
// spectrum's own mark list, toggling single marks. Points go to a TMarkPoints
// (the chart's mark series); the marks behind them are kept in point order so
// that a point's callout text can be looked up by index.

#include <functional>
#include <string>
#include <vector>

#include "analysis/MarkList.h"
#include "charts/ChartTypes.h"

class TSpectrum;

enum TSpectrumMarkMode { mmSingle, mmHarmonic, mmSideBand, mmModes, mmFreeStyle };
enum TSpectrumMarkType { mtAmplt, mtPhase, mtAmpltPhase };

// Line break inside chart texts.
constexpr char ChartLineSeparator = '\r';

// Where the marker puts its points.
class TMarkPoints {
public:
    virtual ~TMarkPoints() = default;
    virtual void ClearPoints() = 0;
    virtual void AddPoint(double x, double y, const std::string& label) = 0;
    virtual bool HasY(double y) const = 0;
    // Order the points by x, keeping the order of equal x.
    virtual void SortByX() = 0;
};

// What the horizontal axis shows, for the peak search.
struct TMarkAxisView {
    double Minimum = 0.0, Maximum = 0.0;
    int Pixels = 0;
};

class TSpectrumMarker {
public:
    TSpectrumMarkMode MarkMode = mmSingle;
    TSpectrumMarkType MarkType = mtAmplt;
    std::string AmpltFormat = "0.00#";
    std::string PhaseFormat = "0.00#";
    std::string FreqFormat = "0.00#";
    bool LabelHeaders = true;
    bool PeakFilterMode = false;
    TSpectrumPart Part = sppAmplt;
    std::string DecimalSeparator = ".";
    TMarkPoints* Points = nullptr;
    // Told whether committed marks are shown (the axis title makes room).
    std::function<void(bool hasMarks)> OnMarksShown;

    double Reference() const { return FReference; }
    void SetReference(double f) { FReference = f; }
    const TMarkRecord& CurrentMark() const { return FCurrent; }
    void SetCurrentFreq(double f) { FCurrent.Freq = f; }
    const std::vector<TMarkRecord>& DisplayedMarks() const { return FDisplayed; }

    // The pointer is at frequency f: show the committed marks and the
    // candidates for the current mode.
    void MoveTo(TSpectrum& s, double f, const TMarkAxisView& view);
    // A click at the current mark. Returns whether the marks are complete
    // (false after the first click of a sideband or modes pair).
    bool Click(TSpectrum& s);

    void ShowSpectrumMarks(TSpectrum& s);
    void ShowCandidate(TSpectrum& s, double freq);
    void CommitMark(TSpectrum& s, bool toggle);
    // Clears the spectrum's marks (when given), the reference and the points.
    void ClearMarks(TSpectrum* s);
    void ClearDisplayed();

    // Callout of point index; false (text untouched) for an unknown index.
    bool GetMarkText(int index, std::string& text) const;

    // Amplitude as marks record it: dB when the analyser converts to dB.
    static double AmpltOf(TSpectrum& s, double freq);

private:
    void AddMarkPoint(const TMarkRecord& r, const std::string& label);
    std::string Format(double value, const std::string& pattern) const;

    double FReference = -1.0;
    TMarkRecord FCurrent;
    std::vector<TMarkRecord> FDisplayed;
};
