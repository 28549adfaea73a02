#include "charts/ChartAxis.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/AxisTicker.h"
#include "charts/Chart.h"
#include "charts/ChartSeries.h"
#include "charts/NumberText.h"

TChartAxis::TChartAxis(TChart* chart, int index, QCPAxis* axis)
    : FChart(chart), FIndex(index), FAxis(axis) {
    FTitleFont = axis ? axis->labelFont() : QFont();
}

void TChartAxis::SetMinMax(double a, double b) {
    double lo = std::min(a, b), hi = std::max(a, b);
    // A zero span cannot be drawn: widen it a little around the value.
    const double minSpan = std::max(std::fabs(lo), 1.0) * 1e-10;
    if (hi - lo < minSpan) {
        lo -= minSpan / 2;
        hi += minSpan / 2;
    }
    FMinimum = lo;
    FMaximum = hi;
    FAutomaticMinimum = FAutomaticMaximum = false;
}

bool TChartAxis::CalcMinMax(double& min, double& max) const {
    min = std::numeric_limits<double>::infinity();
    max = -min;
    if (!FChart) return false;
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        TChartSeries* s = FChart->Series(i);
        if (!s->Visible() || s->Count() == 0) continue;
        const bool onAxis = Horizontal() ? s->GetHorizAxis() == this : s->GetVertAxis() == this;
        if (!onAxis) continue;
        const std::vector<double>& v = Horizontal() ? s->XValues() : s->YValues();
        for (int k = 0; k < s->Count(); ++k) {
            const double x = v[k];
            if (!std::isfinite(x)) continue;
            if (x < min) min = x;
            if (x > max) max = x;
        }
    }
    if (min > max) {
        min = max = 0.0;
        return false;
    }
    return true;
}

double TChartAxis::MarksHeadroom(double lo, double hi) const {
    // Callouts stand above their points: keep the highest one inside.
    if (Horizontal() || !FChart || !(hi > lo)) return 0.0;
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        TChartSeries* s = FChart->Series(i);
        if (s->Visible() && s->MarksVisible() && s->Count() > 0 && s->GetVertAxis() == this)
            return 0.08 * (hi - lo);
    }
    return 0.0;
}

void TChartAxis::AdjustMaxMin() {
    if (!FAutomaticMinimum && !FAutomaticMaximum) return;
    double lo, hi;
    if (!CalcMinMax(lo, hi)) return;
    if (FAutomaticMinimum) FMinimum = lo;
    if (FAutomaticMaximum) FMaximum = hi + MarksHeadroom(lo, hi);
}

double TChartAxis::CalcPosValue(double value) const {
    return FAxis ? FAxis->coordToPixel(value) : 0.0;
}

double TChartAxis::CalcPosPoint(double pixel) const {
    return FAxis ? FAxis->pixelToCoord(pixel) : 0.0;
}

int TChartAxis::IAxisSize() const {
    if (!FAxis || !FAxis->axisRect()) return 0;
    return Horizontal() ? FAxis->axisRect()->width() : FAxis->axisRect()->height();
}

void TChartAxis::ApplyTicker() {
    // Point labels belong to the x positions: on a horizontal axis they
    // replace the value labels.
    if (FLabelStyle != talValue && FChart && Horizontal()) {
        QMap<double, QString> ticks;
        for (int i = 0; i < FChart->SeriesCount(); ++i) {
            TChartSeries* s = FChart->Series(i);
            if (!s->Visible() || !s->HasLabels()) continue;
            if (s->GetHorizAxis() != this) continue;
            const std::vector<double>& v = s->XValues();
            for (int k = 0; k < s->Count(); ++k) {
                QString label = s->Labels()[k];
                if (label.isEmpty()) continue;
                label.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                ticks.insert(v[k], label);
            }
        }
        if (!ticks.isEmpty()) {
            auto text = QSharedPointer<QCPAxisTickerText>::create();
            text->setTicks(ticks);
            FAxis->setTicker(text);
            return;
        }
    }
    // Enough room per label for the widest text plus the separation.
    const QFontMetrics fm(FAxis->tickLabelFont());
    const int labelPx =
        Horizontal() ? fm.horizontalAdvance(QStringLiteral("-00000.00")) : fm.height() * 2;
    const int room = std::max(1, int(labelPx * (1.0 + FLabelsSeparation / 100.0)));
    const int count = std::clamp(IAxisSize() / room, 2, 12);
    if (FLogarithmic) {
        auto log = QSharedPointer<QCPAxisTickerLog>::create();
        log->setLogBase(10);
        log->setSubTickCount(FMinorTicksVisible ? 8 : 0);
        log->setTickCount(count);
        FAxis->setTicker(log);
        FAxis->setNumberFormat(QStringLiteral("g"));
        return;
    }
    auto lin = QSharedPointer<TAxisTicker>::create();
    lin->SetPattern(FValuesFormat);
    lin->setTickCount(count);
    FAxis->setTicker(lin);
}

void TChartAxis::ApplyToPlot() {
    if (!FAxis) return;
    FAxis->setVisible(FVisible);
    FAxis->setScaleType(FLogarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    double lo = FMinimum, hi = FMaximum;
    if (FLogarithmic && lo <= 0.0) {
        // A logarithmic axis cannot reach zero: start at the smallest
        // positive value the data has on this axis, or three decades down.
        double dmin = std::numeric_limits<double>::infinity();
        for (int i = 0; FChart && i < FChart->SeriesCount(); ++i) {
            TChartSeries* s = FChart->Series(i);
            if ((Horizontal() ? s->GetHorizAxis() : s->GetVertAxis()) != this) continue;
            const std::vector<double>& v = Horizontal() ? s->XValues() : s->YValues();
            for (int k = 0; k < s->Count(); ++k)
                if (v[k] > 0.0 && v[k] < dmin) dmin = v[k];
        }
        lo = std::isfinite(dmin) && dmin < hi ? dmin : (hi > 0 ? hi / 1000.0 : 1.0);
        if (hi <= lo) hi = lo * 10.0;
    }
    if (!(hi > lo)) hi = lo + std::max(std::fabs(lo), 1.0) * 1e-10;
    FAxis->setRange(lo, hi);
    FAxis->grid()->setVisible(FGridVisible);
    FAxis->grid()->setSubGridVisible(false);
    FAxis->setSubTicks(FMinorTicksVisible);
    QString caption = FTitleCaption;
    // The drawing axis makes room for multi-row labels itself, so a leading
    // blank row only shifts the title visually; drop it here.
    while (caption.startsWith(QLatin1Char('\r')))
        caption.remove(0, 1);
    FAxis->setLabel(caption);
    FAxis->setLabelFont(FTitleFont);
    ApplyTicker();
}
