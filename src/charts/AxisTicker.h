#pragma once
// TAxisTicker: linear value ticks whose count follows the axis length and the
// label separation, so that labels never overlap, and whose texts use the
// axis' number pattern.

#include <qcustomplot.h>

class TAxisTicker : public QCPAxisTicker {
public:
    void SetPattern(const QString& pattern) { FPattern = pattern; }

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

private:
    QString FPattern;
    double FStep = 0.0;
};
