/*
 * A ticker that keeps QCustomPlot's step from going below the pattern's resolution and, when a
 * pattern is set, formats the labels through FormatPattern. getTickStep stores the step it returns
 * so that getTickLabel can snap near-zero ticks.
 */
#include "charts/AxisTicker.h"

#include <algorithm>
#include <cmath>

#include "charts/NumberText.h"

double TAxisTicker::PatternResolution(const QString& pattern) {
    if (pattern.isEmpty()) return 0.0;
    // The positive part decides; digits after the point count.
    const QString positive = pattern.section(QLatin1Char(';'), 0, 0);
    const int point = positive.indexOf(QLatin1Char('.'));
    int decimals = 0;
    // Example: "0.00#;-0.00" gives 3 decimals and a resolution of 0.001; a pattern without a point
    // gives 10^0 = 1.
    for (int i = point + 1; point >= 0 && i < positive.size(); ++i)
        if (positive[i] == QLatin1Char('0') || positive[i] == QLatin1Char('#')) ++decimals;
    return std::pow(10.0, -decimals);
}

double TAxisTicker::getTickStep(const QCPRange& range) {
    FStep = std::max(QCPAxisTicker::getTickStep(range), PatternResolution(FPattern));
    return FStep;
}

QString TAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                  int precision) {
    if (FPattern.isEmpty()) return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    // Ticks are computed by repeated addition; keep -0.000 out of the labels.
    if (std::fabs(tick) < FStep * 1e-9) tick = 0.0;
    return FormatPattern(FPattern.toStdString(), tick);
}
