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

/// The double nearest to a Single's shortest decimal form (0.3f gives 0.3): what a Single
/// shows as, in any number format.
double singleAsDecimal(float f);

/// One column value of a result row. Null is distinct from 0 and from an empty text.
/// Conversions throw DbError when the value is Null or of a kind that can't convert.
class Value {
public:
    /// Single is Jet's four-byte float, kept apart from Double so that it shows with the
    /// digits it was written with (0.3, not 0.30000001192092896). It comes last so that
    /// the numbers of the older kinds stay as they are.
    enum class Kind { Null, Boolean, Integer, Double, Currency, DateTime, Text, Single };

    Value() = default;
    static Value null() { return Value(); }
    static Value boolean(bool b) { return Value(b); }
    static Value integer(std::int64_t i) { return Value(i); }
    static Value real(double d) { return Value(d); }
    static Value single(float f) { return Value(f); }
    static Value currency(Currency c) { return Value(c); }
    static Value dateTime(JetDateTime t) { return Value(t); }
    static Value text(const QString& s) { return Value(s); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumeric() const; ///< Boolean, Integer, Double, Single or Currency

    double toDouble() const;        ///< any number (a Single exactly); a date its day count
    std::int64_t toInteger() const; ///< any number, rounded to nearest
    QString toText() const;         ///< text as stored; a number or date in a neutral form
    QDate toDate() const;           ///< DateTime only
    QDateTime toDateTime() const;   ///< DateTime only
    JetDateTime toJetDateTime() const;
    Currency toCurrency() const; ///< Currency only

    /// A neutral rendering for messages and tools: Null as "", dates as ISO 8601,
    /// doubles and Singles in the shortest form that reads back to the same number of
    /// their own width, currency with four decimals.
    QString toDisplayString() const;

    bool operator==(const Value&) const = default;

private:
    template <typename T> explicit Value(T v) : m_value(std::move(v)) {}
    std::variant<std::monostate, bool, std::int64_t, double, Currency, JetDateTime, QString, float>
        m_value;
};

} // namespace qrx
