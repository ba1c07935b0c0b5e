/*
 * Logs each setting as given and each read-back with the value the state returned, in one
 * sequence; m_calls is mutable because the const property adds to it too.
 */
#include "charts/RecordingChart.h"

namespace qrx {

void RecordingChart::setProperty(ChartProperty property, const QVariant& value) {
    m_calls.push_back({Call::Op::Set, property, value});
    m_state.set(property, value);
}

QVariant RecordingChart::property(ChartProperty property) const {
    QVariant value = m_state.get(property);
    m_calls.push_back({Call::Op::Get, property, value});
    return value;
}

std::vector<RecordingChart::Call> RecordingChart::sets() const {
    std::vector<Call> result;
    for (const Call& call : m_calls)
        if (call.op == Call::Op::Set)
            result.push_back(call);
    return result;
}

} // namespace qrx
