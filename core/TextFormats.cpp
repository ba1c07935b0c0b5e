/*
 * Turns dates, numbers and grid values into display text for a given locale. A grid value comes in
 * with a format name or a resolved GridFormat; its kind is examined first, and what is not settled
 * there is formatted as a double by formatNumberCell. The fixed patterns share formatNumber, which
 * rounds and then assembles sign, digits and separators, while general numbers use the locale's
 * shortest form. The only state kept between calls is a per-thread cache of month names.
 */
#include "core/TextFormats.h"

#include "core/DecimalRounding.h"
#include "core/Value.h"

#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>

namespace qrx {

GridFormat gridFormatByName(const QString& name) {
    // Blanks around the name are dropped, so " fixed " still selects Fixed.
    const QString key = name.trimmed();
    const auto is = [&](const char* n) {
        return key.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    if (is("Short Date"))
        return GridFormat::ShortDate;
    if (is("Fixed"))
        return GridFormat::Fixed;
    if (is("Standard"))
        return GridFormat::Standard;
    if (is("Percent"))
        return GridFormat::Percent;
    if (is("General Number"))
        return GridFormat::GeneralNumber;
    // Must stay the same text as kFourDecimalFormat in core/StatisticsColumns.h; otherwise those
    // columns would fall through to Plain.
    if (is("###0.0000"))
        return GridFormat::FourDecimals;
    return GridFormat::Plain;
}

namespace {

QString groupDigits(const QString& digits, const QString& separator) {
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in where the count of digits left is a multiple of three: 1234567 gets
        // one at i = 1 and i = 4. The test for i > 0 keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

struct NumberPattern {
    int decimals = 2;
    int minIntegerDigits = 1;
    bool grouped = false;
    int scale = 0; ///< power of ten applied before rounding
};

QString formatNumber(double value, const NumberPattern& pattern, const QLocale& locale) {
    if (!std::isfinite(value))
        return locale.toString(value);
    // The scale is passed to the rounding instead of multiplying the value here, which could add a
    // binary error before the rounding. 0.55 with scale 2 yields 55 and 00.
    const RoundedDecimal rounded = roundDecimal(value, pattern.decimals, pattern.scale);
    // Padding only lengthens: with a minimum of two digits, 1 becomes 01 and 115 stays 115.
    QString integer = QString::fromStdString(rounded.integerDigits)
                          .rightJustified(pattern.minIntegerDigits, QLatin1Char('0'));
    if (pattern.grouped)
        integer = groupDigits(integer, locale.groupSeparator());
    // The sign is added after padding and grouping, so it neither counts as a digit nor attracts a
    // separator: -0.5 padded to two digits gives 00, then -00.50.
    QString text = rounded.negative ? QStringLiteral("-") + integer : integer;
    if (pattern.decimals > 0)
        text += locale.decimalPoint() + QString::fromStdString(rounded.fractionDigits);
    return text;
}

QString dateTimeText(const QDateTime& dateTime, const QLocale& locale) {
    const QString date = shortDateText(dateTime.date(), locale);
    // A stored midnight cannot be told from a date without a time, so both show the date alone.
    if (dateTime.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(dateTime.time(), QLocale::ShortFormat);
}

QString formatNumberCell(double number, GridFormat format, const QLocale& locale) {
    switch (format) {
    case GridFormat::ShortDate:
        // The number counts days from 30 December 1899, so 2 is 1 January 1900.
        return shortDateText(JetDateTime{number}.date(), locale);
    case GridFormat::Fixed:
        return formatFixed(number, locale);
    case GridFormat::Standard:
        return formatStandard(number, locale);
    case GridFormat::Percent:
        return formatPercent(number, locale);
    case GridFormat::FourDecimals:
        return formatFourDecimals(number, locale);
    case GridFormat::GeneralNumber:
    case GridFormat::Plain:
        break;
    }
    return formatGeneralNumber(number, locale);
}

} // namespace

QString shortDateText(QDate date, const QLocale& locale) {
    // toString(date, ShortFormat) keeps the locale's own year width (yy stays two-digit).
    return locale.toString(date, QLocale::ShortFormat);
}

QString dayMonthLabel(QDate date, const QLocale& locale) {
    // A chart labels thousands of points: the month names are looked up once per locale.
    thread_local QLocale namesLocale;
    thread_local std::array<QString, 13> shortMonthNames; // [0] is month() of no date
    // The names are empty until the first fill, so that test forces a fill on each thread's first
    // call even if the requested locale equals the default one.
    if (shortMonthNames[1].isEmpty() || namesLocale != locale) {
        for (int month = 0; month <= 12; ++month)
            shortMonthNames[std::size_t(month)] = locale.monthName(month, QLocale::ShortFormat);
        namesLocale = locale;
    }
    const int day = date.day(); // 0 for no date, like month()
    // Without a date, day and month are both 0: the label starts with 00- and takes entry 0 as its
    // name.
    const QString& name = shortMonthNames[std::size_t(std::clamp(date.month(), 0, 12))];
    QString label;
    label.reserve(3 + name.size());
    label += QChar(u'0' + day / 10);
    label += QChar(u'0' + day % 10);
    label += u'-';
    label += name;
    return label;
}

QString formatTwoDecimalsPadded(double value, const QLocale& locale) {
    return formatNumber(value, {.decimals = 2, .minIntegerDigits = 2}, locale);
}

QString formatFourDecimals(double value, const QLocale& locale) {
    return formatNumber(value, {.decimals = 4}, locale);
}

QString formatFixed(double value, const QLocale& locale) {
    return formatNumber(value, {.decimals = 2}, locale);
}

QString formatStandard(double value, const QLocale& locale) {
    return formatNumber(value, {.decimals = 2, .grouped = true}, locale);
}

QString formatPercent(double value, const QLocale& locale) {
    return formatNumber(value, {.decimals = 2, .scale = 2}, locale) + locale.percent();
}

QString formatGeneralNumber(double value, const QLocale& locale) {
    // Grouping is switched off on a copy, because the caller's locale is const and its number
    // options must stay as they are.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString formatGridValue(const Value& value, const QString& numberFormat, const QLocale& locale) {
    return formatGridValue(value, gridFormatByName(numberFormat), locale);
}

QString formatGridValue(const Value& value, GridFormat format, const QLocale& locale) {
    switch (value.kind()) {
    case Value::Kind::Null:
        return QString();
    case Value::Kind::Text:
        return value.toText();
    case Value::Kind::DateTime:
        if (format == GridFormat::ShortDate)
            return shortDateText(value.toDate(), locale);
        if (format == GridFormat::Plain || format == GridFormat::GeneralNumber)
            return dateTimeText(value.toDateTime(), locale);
        // Under the remaining formats a date is just its day count: 35000.5 under Fixed gives
        // 35000.50 with a decimal point.
        return formatNumberCell(value.toDouble(), format, locale);
    case Value::Kind::Integer:
        // Whole numbers skip the double here, which is exact only up to 2^53: 9007199254740993
        // would otherwise end in 2.
        if (format == GridFormat::Plain || format == GridFormat::GeneralNumber)
            return QString::number(value.toInteger());
        break;
    case Value::Kind::Single:
        // Its digits as written: 0.3 rounds and shows as 0.3, not as the float's 0.3000000119.
        return formatNumberCell(singleAsDecimal(float(value.toDouble())), format, locale);
    case Value::Kind::Boolean:
    case Value::Kind::Double:
    case Value::Kind::Currency:
        break;
    }
    // Booleans arrive here as -1 or 0, so a true value shows -1 under Plain and -100.00% under
    // Percent.
    return formatNumberCell(value.toDouble(), format, locale);
}

} // namespace qrx
