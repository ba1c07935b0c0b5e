#include "marketsession/RefreshCycle.h"

#include "core/AppState.h"

namespace qrx {

void runRefreshCycle(RefreshCycleSteps& steps, std::optional<qint16> instrumentId,
                     FailingStep onFailure, const std::function<void()>& afterReset) {
    const auto run = [onFailure](const std::function<void()>& step) {
        if (onFailure == FailingStep::EndsCycle) {
            step();
            return;
        }
        try {
            step();
        } catch (...) {
        }
    };
    run([&] { steps.resetView(); });
    if (afterReset)
        run(afterReset);
    if (instrumentId)
        run([&] { appState().currentInstrumentId = *instrumentId; });
    run([&] { steps.bindInstrumentData(); });
    run([&] { steps.plotNetProfit(); });
    run([&] { steps.showSignalPanel(); });
}

} // namespace qrx
