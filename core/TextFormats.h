#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace qrx {

class Value;

// The text forms of dates and numbers in captions, chart labels and grids. Every function
// takes the locale to use (callers pass QLocale::system(); tests pass a fixed one) and
// takes from it only the date format, month names and decimal and group separators:
// digits are always 0 to 9 and signs are a plain minus. Numbers round by
// roundDecimal (core/DecimalRounding.h): half away from zero on the decimals as
// written. Infinity and NaN show as the locale writes them.

/// The locale's short date form, no time of day; a two-digit year stays two-digit
/// (en_US: 7/18/97).
QString shortDateText(QDate date, const QLocale& locale);

/// "DD-MMM": two-digit day, a hyphen, the locale's abbreviated month name (05-Mar).
QString dayMonthLabel(QDate date, const QLocale& locale);

/// "#00.00": two decimals, at least two integer digits, a leading minus when negative,
/// no grouping (1.7234 -> 01.72, 115.4 -> 115.40, -0.5 -> -00.50).
QString formatTwoDecimalsPadded(double value, const QLocale& locale);

/// "###0.0000": four decimals, at least one integer digit, no grouping (1.5 -> 1.5000).
QString formatFourDecimals(double value, const QLocale& locale);

/// "Fixed": two decimals, at least one integer digit, no grouping (1234.5 -> 1234.50).
QString formatFixed(double value, const QLocale& locale);

/// "Standard": as Fixed with the locale's thousands separators (1234.5 -> 1,234.50).
QString formatStandard(double value, const QLocale& locale);

/// "Percent": the value times 100, two decimals, then the percent sign (0.55 -> 55.00%).
QString formatPercent(double value, const QLocale& locale);

/// "General Number": the number as stored, in its shortest form that reads back to the
/// same double, no grouping (0.1 -> 0.1, 42 -> 42, 1e+20 stays in exponent form).
QString formatGeneralNumber(double value, const QLocale& locale);

/// A grid cell under one of the grid's named number formats: "Short Date", "Fixed",
/// "Standard", "Percent", "General Number", "###0.0000", or none (an empty text; also
/// any name not listed), which shows numbers as General Number and dates with their
/// time of day when they have one. Names are matched without regard to case. Text
/// values show unchanged under any format, Null as an empty text. A number under
/// "Short Date" is read as a Jet day count; a date under a number format as its day count.
QString formatGridValue(const Value& value, const QString& numberFormat, const QLocale& locale);

/// The grid's named number formats, for callers that format a whole column: the name is
/// matched once, not once per cell.
enum class GridFormat { Plain, ShortDate, Fixed, Standard, Percent, GeneralNumber, FourDecimals };

/// The format a name stands for, as formatGridValue reads it (any case; Plain for none).
GridFormat gridFormatByName(const QString& name);

/// As formatGridValue, with the format already resolved.
QString formatGridValue(const Value& value, GridFormat format, const QLocale& locale);

} // namespace qrx
