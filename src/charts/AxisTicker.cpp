#include "charts/AxisTicker.h"

#include <cmath>

#include "charts/NumberText.h"

double TAxisTicker::getTickStep(const QCPRange& range) {
    FStep = QCPAxisTicker::getTickStep(range);
    return FStep;
}

QString TAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                  int precision) {
    if (FPattern.isEmpty()) return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    // Ticks are computed by repeated addition; keep -0.000 out of the labels.
    if (std::fabs(tick) < FStep * 1e-9) tick = 0.0;
    return FormatPattern(FPattern.toStdString(), tick);
}
