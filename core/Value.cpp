#include "core/Value.h"

#include "core/DbError.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

namespace qrx {

namespace {

// Day counts beyond any calendar a QDate holds (and NaN) give an invalid date rather than
// an undefined conversion.
bool representable(double days) {
    return std::isfinite(days) && std::fabs(days) < 1e9;
}

constexpr qint64 MsPerDay = 86'400'000;

QDate jetEpoch() {
    return QDate(1899, 12, 30);
}

const char* kindName(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Null:
        return "Null";
    case Value::Kind::Boolean:
        return "Boolean";
    case Value::Kind::Integer:
        return "Integer";
    case Value::Kind::Double:
        return "Double";
    case Value::Kind::Currency:
        return "Currency";
    case Value::Kind::DateTime:
        return "DateTime";
    case Value::Kind::Text:
        return "Text";
    case Value::Kind::Single:
        return "Single";
    }
    return "?";
}

[[noreturn]] void cannotConvert(Value::Kind from, const char* to) {
    throw DbError(QStringLiteral("Cannot convert a %1 value to %2.")
                      .arg(QLatin1String(kindName(from)), QLatin1String(to)));
}

QString currencyText(std::int64_t tenThousandths) {
    // Work on the unsigned magnitude so that the smallest int64 does not overflow.
    const bool negative = tenThousandths < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

QString doubleText(double d) {
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString isoText(const QDateTime& dt) {
    return dt.time().msec() == 0 ? dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                 : dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

double singleAsDecimal(float f) {
    if (!std::isfinite(f))
        return double(f);
    // The shortest digits that read back to the same float, read again as a double: a
    // decimal of at most nine digits survives the double's conversion to text unchanged.
    // (from_chars, unlike strtod, does not follow the C locale's decimal point.)
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, f);
    double d = double(f);
    if (written.ec == std::errc())
        std::from_chars(digits, written.ptr, d);
    return d;
}

QDateTime JetDateTime::dateTime() const {
    // Whole days count from the epoch; the fraction's magnitude is the time of day, also
    // for negative values (Jet's rule). Rounding to the millisecond may reach midnight,
    // which carries into the next calendar day.
    if (!representable(days))
        return QDateTime();
    const double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * MsPerDay);
    qint64 dayCount = static_cast<qint64>(whole);
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        ++dayCount;
    }
    return QDateTime(jetEpoch().addDays(dayCount), QTime::fromMSecsSinceStartOfDay(int(ms)),
                     Qt::UTC);
}

// The same day as dateTime().date(), without building a QDateTime: charts and grids ask
// for thousands of dates per refresh.
QDate JetDateTime::date() const {
    if (!representable(days))
        return QDate();
    const double whole = std::trunc(days);
    qint64 dayCount = static_cast<qint64>(whole);
    if (std::llround(std::fabs(days - whole) * MsPerDay) >= MsPerDay)
        ++dayCount;
    return jetEpoch().addDays(dayCount);
}

JetDateTime JetDateTime::fromDate(QDate date) {
    return JetDateTime{static_cast<double>(jetEpoch().daysTo(date))};
}

JetDateTime JetDateTime::fromDateTime(const QDateTime& dateTime) {
    const qint64 dayCount = jetEpoch().daysTo(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / double(MsPerDay);
    return JetDateTime{dayCount >= 0 ? dayCount + fraction : dayCount - fraction};
}

bool Value::isNumeric() const {
    switch (kind()) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Double:
    case Kind::Single:
    case Kind::Currency:
        return true;
    default:
        return false;
    }
}

double Value::toDouble() const {
    switch (kind()) {
    case Kind::Boolean:
        return std::get<bool>(m_value) ? -1.0 : 0.0; // Jet's True is -1
    case Kind::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_value));
    case Kind::Double:
        return std::get<double>(m_value);
    case Kind::Single:
        return double(std::get<float>(m_value));
    case Kind::Currency:
        return std::get<Currency>(m_value).toDouble();
    case Kind::DateTime:
        return std::get<JetDateTime>(m_value).days;
    case Kind::Text: {
        bool ok = false;
        const double d = QLocale::c().toDouble(std::get<QString>(m_value).trimmed(), &ok);
        if (!ok)
            throw DbError(QStringLiteral("Cannot convert the text \"%1\" to a number.")
                              .arg(std::get<QString>(m_value)));
        return d;
    }
    case Kind::Null:
        break;
    }
    cannotConvert(kind(), "a number");
}

std::int64_t Value::toInteger() const {
    if (kind() == Kind::Integer)
        return std::get<std::int64_t>(m_value);
    if (kind() == Kind::Currency) {
        // Half to even, as Jet rounds, done on the exact count.
        const std::int64_t t = std::get<Currency>(m_value).tenThousandths;
        std::int64_t q = t / 10000;
        const std::int64_t r = t % 10000;
        if (r > 5000 || (r == 5000 && (q % 2 != 0)))
            ++q;
        else if (r < -5000 || (r == -5000 && (q % 2 != 0)))
            --q;
        return q;
    }
    const double d = std::nearbyint(toDouble()); // default rounding: half to even
    if (!(d >= -9.2e18 && d <= 9.2e18))
        throw DbError(QStringLiteral("The number %1 does not fit a whole number.").arg(d));
    return static_cast<std::int64_t>(d);
}

QString Value::toText() const {
    if (isNull())
        cannotConvert(kind(), "text");
    return toDisplayString();
}

QDate Value::toDate() const {
    return toJetDateTime().date();
}

QDateTime Value::toDateTime() const {
    return toJetDateTime().dateTime();
}

JetDateTime Value::toJetDateTime() const {
    if (kind() != Kind::DateTime)
        cannotConvert(kind(), "a date");
    return std::get<JetDateTime>(m_value);
}

Currency Value::toCurrency() const {
    if (kind() != Kind::Currency)
        cannotConvert(kind(), "a currency amount");
    return std::get<Currency>(m_value);
}

QString Value::toDisplayString() const {
    switch (kind()) {
    case Kind::Null:
        return QString();
    case Kind::Boolean:
        return std::get<bool>(m_value) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Integer:
        return QString::number(std::get<std::int64_t>(m_value));
    case Kind::Double:
        return doubleText(std::get<double>(m_value));
    case Kind::Single:
        return doubleText(singleAsDecimal(std::get<float>(m_value)));
    case Kind::Currency:
        return currencyText(std::get<Currency>(m_value).tenThousandths);
    case Kind::DateTime:
        return isoText(std::get<JetDateTime>(m_value).dateTime());
    case Kind::Text:
        return std::get<QString>(m_value);
    }
    return QString();
}

} // namespace qrx
