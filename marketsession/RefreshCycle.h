#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

namespace qrx {

/// The routines of a market window that its refresh cycle runs, in the cycle's order.
/// Each may throw (DbError or anything derived from std::exception).
class RefreshCycleSteps {
public:
    virtual ~RefreshCycleSteps() = default;

    virtual void resetView() = 0;
    /// Binds the statistics and advice sources to appState().currentInstrumentId.
    virtual void bindInstrumentData() = 0;
    virtual void plotNetProfit() = 0;
    virtual void showSignalPanel() = 0;
};

/// What a failing step does to the rest of the cycle.
enum class FailingStep {
    EndsCycle, ///< the window's toolbar: the error leaves, the window stays as far as it got
    IsSkipped, ///< the main window's menu commands: passed over silently, the next step runs
};

/// The refresh cycle: ResetView, `afterReset` (the menu route sets the busy pointer again
/// there), the instrument id becomes appState().currentInstrumentId (unchanged when none
/// is given), BindInstrumentData, PlotNetProfit, ShowSignalPanel.
void runRefreshCycle(RefreshCycleSteps& steps, std::optional<qint16> instrumentId,
                     FailingStep onFailure, const std::function<void()>& afterReset = {});

/// True while a refresh cycle runs, on any window (one may run pending events, in which
/// other work must not change what the cycle reads).
bool refreshCycleRunning();

} // namespace qrx
