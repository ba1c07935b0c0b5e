#pragma once

#include <QtGlobal>
#include <exception>
#include <utility>

namespace qrx {

/// Runs one step of a command whose steps are each attempted in turn: a step that
/// fails is passed over, with no message to the user, and the command goes on with the
/// next. The failure's message is kept for whoever runs the program from a terminal.
template <typename Step> void attemptStep(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (const std::exception& error) {
        qWarning("a step was skipped: %s", error.what());
    } catch (...) {
        qWarning("a step was skipped");
    }
}

} // namespace qrx
