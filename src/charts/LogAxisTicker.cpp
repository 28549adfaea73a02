/*
 * Picks the ticks and labels of a logarithmic QCustomPlot axis. SetRoom stores the axis length,
 * font and label spacing. createTickVector measures each candidate label with that font and asks
 * MajorTicks for the densest tick set whose labels do not collide. An empty answer sets FLinear,
 * and createSubTickVector and getTickLabel then fall back to the base class's linear ticks.
 * createTickVector also stores the range that createSubTickVector reads, so it must run first in
 * each pass.
 */
#include "charts/LogAxisTicker.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "charts/NumberText.h"

namespace {
// Least gap between two labels, in pixels, on top of the separation.
constexpr double MinLabelGap = 6.0;

// Ticks m * 10^k of [lo, hi] for the mantissas given, on every
// decadeStep-th decade.
std::vector<double> TicksOf(double lo, double hi, const std::vector<int>& mantissas,
                            int decadeStep) {
    std::vector<double> ticks;
    // These decades cover every decade the range touches, e.g. lo 30, hi 2000 gives k = 1..4;
    // ticks outside the range are dropped below.
    const int first = int(std::floor(std::log10(lo)));
    const int last = int(std::ceil(std::log10(hi)));
    // A tick a rounding error outside the range still belongs to it.
    const double tol = 1e-9;
    for (int k = first; k <= last; ++k) {
        // The double modulo keeps the remainder non-negative for negative k (in C++, -3 % 2 is
        // -1), so with step 3 the kept decades are 10^-3, 10^0, 10^3 on either side of one.
        if (decadeStep > 1 && ((k % decadeStep) + decadeStep) % decadeStep != 0) continue;
        const double decade = std::pow(10.0, k);
        for (int m : mantissas) {
            const double t = m * decade;
            if (t >= lo * (1 - tol) && t <= hi * (1 + tol)) ticks.push_back(t);
        }
    }
    return ticks;
}

bool SameTick(double a, double b) {
    // Relative tolerance, because a tick rebuilt through pow can differ from the major tick in its
    // last bits.
    return std::fabs(a - b) <= 1e-9 * std::max(a, b);
}
} // namespace

std::vector<double> TLogAxisTicker::MajorTicks(double lo, double hi, double pixels,
                                               const std::function<double(double)>& widthOf,
                                               int separationPercent) {
    // The negated comparisons also reject NaN; an empty result makes the caller use linear ticks.
    if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi) || !(pixels > 0)) return {};
    const double span = std::log10(hi / lo);
    const double spread = 1.0 + std::max(0, separationPercent) / 100.0;
    auto fits = [&](const std::vector<double>& t) {
        for (std::size_t i = 1; i < t.size(); ++i) {
            // Pixels between two ticks are the axis length times their share of the log span: 400
            // px over 20..20000 (3 decades) puts 100 and 200 about 40 px apart.
            const double gap = pixels * std::log10(t[i] / t[i - 1]) / span;
            // Needed room is the two half-widths widened by the separation plus MinLabelGap:
            // labels 30 and 36 px wide with 20 % give 33 × 1.2 + 6 = 45.6 > 40, so this set fails.
            if (gap < (widthOf(t[i - 1]) + widthOf(t[i])) / 2 * spread + MinLabelGap) return false;
        }
        return true;
    };
    static const std::vector<std::vector<int>> sets = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 5}, {1, 2, 5}, {1}};
    for (const auto& m : sets) {
        std::vector<double> t = TicksOf(lo, hi, m, 1);
        // Each later set is a subset of the one before, so when the densest set has fewer than two
        // ticks, no set has two: the axis goes linear.
        if (t.size() < 2) return {};
        if (fits(t)) return t;
    }
    // Decades alone are too close: every n-th decade, n = 2, 3, 5, 10, 20...
    for (int step : {2, 3, 5, 10, 20, 50, 100}) {
        std::vector<double> t = TicksOf(lo, hi, {1}, step);
        // A step that leaves fewer than two decades ends the search with that set (one tick or
        // none).
        if (t.size() < 2 || fits(t)) return t;
    }
    // Even every 100th decade does not fit: it is used anyway.
    return TicksOf(lo, hi, {1}, 100);
}

std::vector<double> TLogAxisTicker::MinorTicks(double lo, double hi,
                                               const std::vector<double>& majors) {
    std::vector<double> minor;
    if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi)) return minor;
    // Minor ticks of more than a few decades would only darken the axis.
    if (std::log10(hi / lo) > 12) return minor;
    // Every 1..9 of each decade that is not a major tick is a minor tick.
    for (double t : TicksOf(lo, hi, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1)) {
        const bool major =
            std::any_of(majors.begin(), majors.end(), [t](double m) { return SameTick(m, t); });
        if (!major) minor.push_back(t);
    }
    return minor;
}

QString TLogAxisTicker::Label(double tick) const {
    // A pattern applies even on linear ticks, see getTickLabel.
    if (!FPattern.isEmpty()) return FormatPattern(FPattern.toStdString(), tick);
    return QString::number(tick, 'g', 6);
}

void TLogAxisTicker::SetRoom(int axisPixels, const QFont& font, int separationPercent,
                             bool stacked) {
    FPixels = axisPixels;
    FFont = font;
    FSeparation = separationPercent;
    FStacked = stacked;
}

QVector<double> TLogAxisTicker::createTickVector(double tickStep, const QCPRange& range) {
    FRange = range;
    const QFontMetricsF fm(FFont);
    const std::vector<double> t = MajorTicks(
        range.lower, range.upper, FPixels,
        [&](double tick) { return FStacked ? fm.height() : fm.horizontalAdvance(Label(tick)); },
        FSeparation);
    // FLinear holds for the sub-tick and label calls of this same pass.
    FLinear = t.empty();
    if (FLinear) return QCPAxisTicker::createTickVector(tickStep, range);
    return QVector<double>(t.begin(), t.end());
}

QVector<double> TLogAxisTicker::createSubTickVector(int subTickCount,
                                                    const QVector<double>& ticks) {
    if (FLinear) return QCPAxisTicker::createSubTickVector(subTickCount, ticks);
    // FRange is the range stored by the last createTickVector.
    const std::vector<double> minor =
        MinorTicks(FRange.lower, FRange.upper, std::vector<double>(ticks.begin(), ticks.end()));
    return QVector<double>(minor.begin(), minor.end());
}

QString TLogAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                     int precision) {
    if (FLinear && FPattern.isEmpty())
        return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    return Label(tick);
}
