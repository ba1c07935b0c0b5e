/*
 * Ends the process through std::_Exit, or passes the status to a replacement handler kept in one
 * function-local static, which starts out empty.
 */
#include "shell/ProgramEnd.h"

#include <cstdlib>

namespace qrx {

namespace {
ProgramEndHandler& handler() {
    static ProgramEndHandler current;
    return current;
}
} // namespace

void endProgramNow(int status) {
    if (handler()) {
        handler()(status);
        return;
    }
    std::_Exit(status);
}

ProgramEndHandler setProgramEndHandler(ProgramEndHandler replacement) {
    ProgramEndHandler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}

} // namespace qrx
