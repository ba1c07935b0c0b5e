#include "marketsession/RefreshCycle.h"

#include "core/AppState.h"

#include <QScopeGuard>
#include <QtGlobal>
#include <exception>

namespace qrx {

namespace {

int g_cyclesRunning = 0;

} // namespace

bool refreshCycleRunning() {
    return g_cyclesRunning > 0;
}

void runRefreshCycle(RefreshCycleSteps& steps, std::optional<qint16> instrumentId,
                     FailingStep onFailure, const std::function<void()>& afterReset) {
    const auto run = [onFailure](const std::function<void()>& step) {
        if (onFailure == FailingStep::EndsCycle) {
            step();
            return;
        }
        // A failing step is skipped, as the menu commands skip theirs; its message is kept
        // for whoever runs the program from a terminal.
        try {
            step();
        } catch (const std::exception& error) {
            qWarning("refresh cycle: a step was skipped: %s", error.what());
        } catch (...) {
            qWarning("refresh cycle: a step was skipped");
        }
    };
    ++g_cyclesRunning;
    const auto ended = qScopeGuard([] { --g_cyclesRunning; });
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
