#pragma once
// TSynthesisChart: one measured FRF against the FRF the fitted modes
// synthesize, as |H| on a logarithmic scale over its phase, on one frequency
// axis: where the two part, a mode is missing or one too many was taken.

#include "charts/Chart.h"

#include <QWidget>
#include <complex>
#include <memory>
#include <vector>

class TFastLineSeries;

class TSynthesisChart : public QWidget {
    Q_OBJECT
public:
    explicit TSynthesisChart(QWidget* parent = nullptr);
    ~TSynthesisChart() override;

    TChart* MagnitudeChart() const { return FCharts[0]; }
    TChart* PhaseChart() const { return FCharts[1]; }

    // measured and synthesized hold one value per frequency (either may be
    // empty); unit is H's, title names the FRF.
    void SetFrf(const std::vector<double>& frequency,
                const std::vector<std::complex<double>>& measured,
                const std::vector<std::complex<double>>& synthesized, const QString& unit,
                const QString& title);
    void Clear();
    int MeasuredCount() const;
    int SynthesizedCount() const;

    void Draw();

private:
    TChart* FCharts[2] = {};
    QCPTextElement* FTitle = nullptr; // owned by the magnitude chart
    std::unique_ptr<TFastLineSeries> FMeasured[2], FSynthesized[2];
};
