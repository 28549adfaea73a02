#pragma once
// Test data shared by the chart tests: spectra with peaks at known lines and
// a recorder of mark points.

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "charts/SpectrumMarker.h"
#include "spectrum/Spectrum.h"

// lines spectral lines at 1 Hz from 0 Hz; each peak a triangle of height h
// over a floor of 0.01; phase of line k is k/1000.
inline void FillPeaks(TSpectrum& s, int lines,
                      std::initializer_list<std::pair<int, double>> peaks) {
    s.SetLength(lines);
    s.SetSamplingFrequency(2.0 * lines);
    for (int k = 0; k < lines; ++k) {
        s.Amplt()[k] = 0.01;
        s.Phase()[k] = k / 1000.0;
    }
    for (auto [line, h] : peaks)
        for (int j = -5; j <= 5; ++j)
            if (line + j >= 0 && line + j < lines)
                s.Amplt()[line + j] = std::max(s.Amplt()[line + j], h / (1 + std::abs(j)));
}

struct TRecordedPoint {
    double X, Y;
    std::string Label;
};

class TPointRecorder : public TMarkPoints {
public:
    std::vector<TRecordedPoint> Points;
    void ClearPoints() override { Points.clear(); }
    void AddPoint(double x, double y, const std::string& label) override {
        Points.push_back({x, y, label});
    }
    bool HasY(double y) const override {
        for (const TRecordedPoint& p : Points)
            if (p.Y == y) return true;
        return false;
    }
    void SortByX() override {
        std::stable_sort(
            Points.begin(), Points.end(),
            [](const TRecordedPoint& a, const TRecordedPoint& b) { return a.X < b.X; });
    }
};

inline std::vector<double> MarkFreqs(TSpectrum& s) {
    s.Marks().SortByFreq();
    std::vector<double> f;
    for (int i = 0; i < s.Marks().Count(); ++i)
        f.push_back(s.Marks()[i]->Freq);
    return f;
}
