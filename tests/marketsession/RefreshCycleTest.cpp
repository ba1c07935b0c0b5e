#include "marketsession/RefreshCycle.h"

#include "core/AppState.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace qrx;

namespace {

// Records the routines run, with the instrument id each found; one may fail.
class RecordingSteps : public RefreshCycleSteps {
public:
    explicit RecordingSteps(std::string failing = {}) : m_failing(std::move(failing)) {}

    void resetView() override { run("reset"); }
    void bindInstrumentData() override {
        run("bind " + std::to_string(appState().currentInstrumentId));
    }
    void plotNetProfit() override { run("plot"); }
    void showSignalPanel() override { run("signal"); }

    std::vector<std::string> calls;

private:
    void run(const std::string& call) {
        calls.push_back(call);
        if (!m_failing.empty() && call.starts_with(m_failing))
            throw std::runtime_error(call);
    }
    std::string m_failing;
};

} // namespace

TEST(RefreshCycle, RunsTheFiveStepsInOrder) {
    resetAppState();
    RecordingSteps steps;
    runRefreshCycle(steps, qint16(12), FailingStep::EndsCycle,
                    [&] { steps.calls.push_back("after reset"); });
    EXPECT_EQ(steps.calls,
              (std::vector<std::string>{"reset", "after reset", "bind 12", "plot", "signal"}));

    // Without an id (a toolbar button outside 1 to 6) the last id stays.
    RecordingSteps again;
    runRefreshCycle(again, std::nullopt, FailingStep::EndsCycle);
    EXPECT_EQ(again.calls, (std::vector<std::string>{"reset", "bind 12", "plot", "signal"}));
    resetAppState();
}

TEST(RefreshCycle, AFailingStepEndsTheToolbarCycleAndIsSkippedByTheMenus) {
    struct Case {
        const char* failing;
        std::vector<std::string> endsCycle;
    };
    const Case cases[] = {
        {"reset", {"reset"}},
        {"bind", {"reset", "bind 3"}},
        {"plot", {"reset", "bind 3", "plot"}},
    };
    for (const Case& c : cases) {
        resetAppState();
        RecordingSteps toolbar(c.failing);
        EXPECT_THROW(runRefreshCycle(toolbar, qint16(3), FailingStep::EndsCycle),
                     std::runtime_error);
        EXPECT_EQ(toolbar.calls, c.endsCycle) << c.failing;

        RecordingSteps menu(c.failing);
        EXPECT_NO_THROW(runRefreshCycle(menu, qint16(3), FailingStep::IsSkipped));
        EXPECT_EQ(menu.calls, (std::vector<std::string>{"reset", "bind 3", "plot", "signal"}))
            << c.failing;
        EXPECT_EQ(appState().currentInstrumentId, 3);
    }
    resetAppState();
}
