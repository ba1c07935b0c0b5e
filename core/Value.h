#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace qrx {

/// A Jet DateTime as stored: days since 1899-12-30, the fraction being the time of day.
/// For negative values the fraction's magnitude is the time of day (Jet's own rule).
struct JetDateTime {
    double days = 0;

    QDate date() const;         ///< the calendar date; the time of day is dropped
    QDateTime dateTime() const; ///< local-time-free (UTC-naive) date and time
    static JetDateTime fromDate(QDate date);
    static JetDateTime fromDateTime(const QDateTime& dateTime);
    bool operator==(const JetDateTime&) const = default;
};

/// A Jet Currency as stored: a signed count of ten-thousandths.
struct Currency {
    std::int64_t tenThousandths = 0;
    double toDouble() const { return static_cast<double>(tenThousandths) / 10000.0; }
    bool operator==(const Currency&) const = default;
};

/// One column value of a result row. Null is distinct from 0 and from an empty text.
/// Conversions throw DbError when the value is Null or of a kind that can't convert.
class Value {
public:
    enum class Kind { Null, Boolean, Integer, Double, Currency, DateTime, Text };

    Value() = default;
    static Value null() { return Value(); }
    static Value boolean(bool b) { return Value(b); }
    static Value integer(std::int64_t i) { return Value(i); }
    static Value real(double d) { return Value(d); }
    static Value currency(Currency c) { return Value(c); }
    static Value dateTime(JetDateTime t) { return Value(t); }
    static Value text(const QString& s) { return Value(s); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumeric() const; ///< Boolean, Integer, Double or Currency

    double toDouble() const;        ///< any number; a date gives its day count
    std::int64_t toInteger() const; ///< any number, rounded to nearest
    QString toText() const;         ///< text as stored; a number or date in a neutral form
    QDate toDate() const;           ///< DateTime only
    QDateTime toDateTime() const;   ///< DateTime only
    JetDateTime toJetDateTime() const;

    /// A neutral rendering for messages and tools: Null as "", dates as ISO 8601,
    /// doubles with enough digits to round-trip, currency with four decimals.
    QString toDisplayString() const;

    bool operator==(const Value&) const = default;

private:
    template <typename T> explicit Value(T v) : m_value(std::move(v)) {}
    std::variant<std::monostate, bool, std::int64_t, double, Currency, JetDateTime, QString>
        m_value;
};

} // namespace qrx
