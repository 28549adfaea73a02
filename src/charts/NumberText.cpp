/*
 * Formats a value by pattern with the current locale's decimal separator.
 */
#include "charts/NumberText.h"

#include <QLocale>

#include "vec/NumberPattern.h"

QString FormatPattern(const std::string& pattern, double value) {
    const std::string sep = QLocale().decimalPoint().toStdString();
    return QString::fromStdString(FormatNumber(value, pattern, sep));
}
