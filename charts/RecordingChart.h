#pragma once

#include "charts/ChartControl.h"
#include "charts/ChartState.h"

#include <vector>

namespace qrx {

/// A chart control that keeps the state like the real one and records every setting and
/// every read-back in order, so tests can check the exact sequence a routine makes.
class RecordingChart : public ChartControl {
public:
    struct Call {
        enum class Op { Set, Get };
        Op op = Op::Set;
        ChartProperty property = ChartProperty::DrawMode;
        QVariant value; ///< the value set, or the value read back

        bool operator==(const Call&) const = default;
    };

    void setProperty(ChartProperty property, const QVariant& value) override;
    QVariant property(ChartProperty property) const override;

    const std::vector<Call>& calls() const { return m_calls; }
    /// The settings alone, in order, without the read-backs.
    std::vector<Call> sets() const;
    void clearCalls() { m_calls.clear(); }

    const ChartState& state() const { return m_state; }
    /// Draw mode 2 has been set since the last draw mode 1 (what the widget would show).
    bool isDrawn() const { return m_state.drawRequested(); }

private:
    ChartState m_state;
    mutable std::vector<Call> m_calls;
};

} // namespace qrx
