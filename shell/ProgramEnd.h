#pragma once

#include <functional>

namespace qrx {

/// Ends the program at once: no further step runs, no window's close handling, no
/// destructor, nothing flushed. The status is the process's exit status.
///
/// Callers must still return right after the call: a test may have replaced the ending
/// with a handler that records the status and returns.
void endProgramNow(int status);

/// Exit statuses of the program's ways of ending at once.
inline constexpr int kExitProgramStatus = 0;    ///< the toolbar's EXIT Program button
inline constexpr int kMissingFileStatus = 2;    ///< after the missing-file notice
inline constexpr int kIncorrectClockStatus = 3; ///< after the incorrect-date notice
inline constexpr int kReaderFailureStatus = 4;  ///< after the reading program's failure

/// Replaces what endProgramNow does; an empty function restores the real ending.
/// Returns the handler that was in place. For tests only.
using ProgramEndHandler = std::function<void(int status)>;
ProgramEndHandler setProgramEndHandler(ProgramEndHandler handler);

} // namespace qrx
