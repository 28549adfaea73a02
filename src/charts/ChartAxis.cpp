#include "charts/ChartAxis.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/AxisTicker.h"
#include "charts/Chart.h"
#include "charts/ChartSeries.h"
#include "charts/LogAxisTicker.h"
#include "charts/NumberText.h"

TChartAxis::TChartAxis(TChart* chart, int index, QCPAxis* axis)
    : FChart(chart), FIndex(index), FAxis(axis) {
    FTitleFont = axis ? axis->labelFont() : QFont();
    if (!axis) return;
    FBaseLabelPadding = axis->labelPadding();
    FBasePadding = axis->padding();
    if (Horizontal() && chart) FMarkLabels = std::make_unique<TAxisMarkLabels>(chart, axis);
}

TChartAxis::~TChartAxis() = default;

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

std::vector<TAxisMarkLabels::TEntry> TChartAxis::PointLabels() const {
    std::vector<TAxisMarkLabels::TEntry> labels;
    if (!FChart || !Horizontal()) return labels;
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        TChartSeries* s = FChart->Series(i);
        if (!s->Visible() || !s->HasLabels()) continue;
        if (s->GetHorizAxis() != this) continue;
        const std::vector<double>& x = s->XValues();
        const std::vector<double>& y = s->YValues();
        for (int k = 0; k < s->Count() && k < int(s->Labels().size()); ++k) {
            QString text = s->Labels()[k];
            // A leading line break puts the label on the second row.
            int row = 0;
            while (text.startsWith(QLatin1Char('\r')) || text.startsWith(QLatin1Char('\n'))) {
                text.remove(0, 1);
                row = 1;
            }
            if (text.isEmpty() || !std::isfinite(x[k])) continue;
            labels.push_back({x[k], y[k], text, row, s->Color(), s->GetVertAxis()->PlotAxis()});
        }
    }
    return labels;
}

void TChartAxis::ApplyTicker() {
    const std::vector<TAxisMarkLabels::TEntry> labels = PointLabels();
    // Automatic style: the scale stays and the point labels stand beside it,
    // in rows of their own between the scale labels and the title.
    int room = 0;
    if (FMarkLabels) {
        FMarkLabels->SetEntries(FLabelStyle == talAuto ? labels
                                                       : std::vector<TAxisMarkLabels::TEntry>());
        room = FMarkLabels->Rows() * FMarkLabels->RowHeight();
    }
    const bool titled = !FAxis->label().isEmpty();
    FAxis->setLabelPadding(FBaseLabelPadding + (titled ? room : 0));
    FAxis->setPadding(FBasePadding + (titled ? 0 : room));

    // Text style: the point labels are the axis' only labels.
    if (FLabelStyle == talText && !labels.empty()) {
        QMap<double, QString> ticks;
        for (const auto& l : labels)
            ticks.insert(l.X, l.Row ? QStringLiteral("\n") + l.Text : l.Text);
        auto text = QSharedPointer<QCPAxisTickerText>::create();
        text->setTicks(ticks);
        FAxis->setTicker(text);
        return;
    }

    // Enough room per label for the widest text plus the separation.
    const QFontMetrics fm(FAxis->tickLabelFont());
    const int labelPx =
        Horizontal() ? fm.horizontalAdvance(QStringLiteral("-00000.00")) : fm.height() * 2;
    const int perLabel = std::max(1, int(labelPx * (1.0 + FLabelsSeparation / 100.0)));
    const int count = std::clamp(IAxisSize() / perLabel, 2, 12);
    if (FLogarithmic) {
        auto log = QSharedPointer<TLogAxisTicker>::create();
        log->SetPattern(FValuesFormat);
        // A vertical axis' labels stand one above the other: their height counts.
        log->SetRoom(IAxisSize(), FAxis->tickLabelFont(), FLabelsSeparation, !Horizontal());
        log->setTickCount(count);
        FAxis->setTicker(log);
        return;
    }
    if (FIncrement > 0) {
        // The increment, doubled until its labels fit the axis' length
        // (labels of a few characters: one text height and a little apart).
        const int fits = std::max(
            2, IAxisSize() / std::max(1, Horizontal() ? labelPx : fm.height() * 6 / 5));
        double step = FIncrement;
        const double span = FMaximum - FMinimum;
        while (std::isfinite(span) && span / step > fits) step *= 2;
        auto fixed = QSharedPointer<QCPAxisTickerFixed>::create();
        fixed->setTickStep(step);
        fixed->setScaleStrategy(QCPAxisTickerFixed::ssNone);
        FAxis->setTicker(fixed);
        return;
    }
    auto lin = QSharedPointer<TAxisTicker>::create();
    lin->SetPattern(FValuesFormat);
    lin->setTickCount(count);
    FAxis->setTicker(lin);
}

void TChartAxis::ReadableRange(double& lo, double& hi, bool logarithmic) {
    const double size = std::max(std::fabs(lo), std::fabs(hi));
    if (hi > lo && hi - lo > size * 1e-9) return;
    // All data at one value (an empty spectrum at its floor, say): a scale
    // around it, wide enough for labels that differ.
    const double mid = (lo + hi) / 2;
    if (!std::isfinite(mid)) {
        lo = 0.0;
        hi = 1.0;
    } else if (logarithmic && mid > 0) {
        lo = mid / 2;
        hi = mid * 2;
    } else {
        const double half = mid == 0.0 ? 1.0 : std::fabs(mid) * 0.1;
        lo = mid - half;
        hi = mid + half;
    }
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
    ReadableRange(lo, hi, FLogarithmic);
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
