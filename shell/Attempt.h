#pragma once

#include <utility>

namespace qrx {

/// Runs one step of a command whose steps are each attempted in turn: a step that
/// fails is passed over without a message and the command goes on with the next.
template <typename Step> void attemptStep(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

} // namespace qrx
