#pragma once
// TAxisTicker: linear value ticks whose count follows the axis length and the
// label separation, so that labels never overlap, and whose texts use the
// axis' number pattern. Ticks are never closer than the pattern's last digit,
// so no two labels read the same.

#include <qcustomplot.h>

class TAxisTicker : public QCPAxisTicker {
public:
    void SetPattern(const QString& pattern) { FPattern = pattern; }
    // The smallest step the pattern can tell apart (10^-decimals); 0 for the
    // general format.
    static double PatternResolution(const QString& pattern);

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

private:
    QString FPattern;
    double FStep = 0.0;
};
