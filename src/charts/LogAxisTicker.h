#pragma once
// TLogAxisTicker: the scale of a logarithmic axis. Labels stand on the
// densest of these that leaves room between them: every 1..9 of each decade,
// 1-2-3-5, 1-2-5, the decades, every 2nd, 3rd, 5th... decade. Minor ticks
// fill in the 2..9 of each decade. A range too narrow for two such values
// (zoomed in within one step) gets ordinary linear ticks.

#include <qcustomplot.h>

#include <functional>
#include <vector>

class TLogAxisTicker : public QCPAxisTicker {
public:
    // Label text: the axis' number pattern ("0.###" style) or, without one,
    // the general format.
    void SetPattern(const QString& pattern) { FPattern = pattern; }
    QString Label(double tick) const;
    // Room the labels have: the axis length, the label font, the extra space
    // between labels in percent of their size, and whether they stack (a
    // vertical axis, where their height counts rather than their width).
    void SetRoom(int axisPixels, const QFont& font, int separationPercent, bool stacked);

    // Ticks from lo to hi (both > 0) on an axis `pixels` long whose labels,
    // widthOf(tick) pixels wide, keep separationPercent of their width plus
    // a few pixels apart. Empty when fewer than two would fit the range.
    static std::vector<double> MajorTicks(double lo, double hi, double pixels,
                                          const std::function<double(double)>& widthOf,
                                          int separationPercent);
    // The 1..9 of every decade from lo to hi that is not a major tick.
    static std::vector<double> MinorTicks(double lo, double hi, const std::vector<double>& majors);

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QVector<double> createSubTickVector(int subTickCount, const QVector<double>& ticks) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

private:
    QString FPattern;
    int FPixels = 0;
    QFont FFont;
    int FSeparation = 0;
    bool FStacked = false;
    bool FLinear = false; // the range is too narrow: linear ticks
    QCPRange FRange;
};
