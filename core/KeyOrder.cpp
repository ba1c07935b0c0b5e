/*
 * Adapts plain values to the shared key comparison: each value is wrapped in a cell that reports
 * null, text or sortable bits, and the template decides the order from those.
 */
#include "core/KeyOrder.h"

namespace qrx {

namespace {

/// A value as compareKeyCells reads it.
class ValueKeyCell {
public:
    explicit ValueKeyCell(const Value& value) : m_value(value) {}

    bool isNull() const {
        return m_value.isNull() ||
               (!isText() && m_value.kind() != Value::Kind::Integer &&
                m_value.kind() != Value::Kind::Currency && std::isnan(m_value.toDouble()));
    }
    bool isText() const { return m_value.kind() == Value::Kind::Text; }
    QString text() const { return m_value.toDisplayString(); }
    std::uint64_t bits() const {
        switch (m_value.kind()) {
        case Value::Kind::Integer:
            return sortableBits(m_value.toInteger());
        case Value::Kind::Currency:
            return sortableBits(m_value.toCurrency().tenThousandths);
        default:
            return sortableBits(m_value.toDouble());
        }
    }

private:
    // Held by reference, so a cell must not outlive its value.
    const Value& m_value;
};

} // namespace

int compareKeys(const Value& a, const Value& b) {
    return compareKeyCells(ValueKeyCell(a), ValueKeyCell(b));
}

} // namespace qrx
