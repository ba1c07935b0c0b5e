#pragma once

#include <QString>

namespace qrx::reader {

/// Takes from this process every right the reading of a file from memory does not need,
/// for good: limits (no file may grow, no process may be made, no core file is written,
/// at most `cpuSeconds` of processor time), no new privileges, and a seccomp filter that
/// lets through only reading and writing the open standard streams, memory, futexes,
/// ending, and signals to this process itself; every other call fails with EPERM. What
/// must open files (character-set modules) has to be loaded before. Returns an empty
/// string, or why the lock-down could not be made (then the process must not read).
QString lockDown(int cpuSeconds);

/// After lockDown: tries what the lock-down forbids (opening and creating files, a
/// socket, a new process, starting a program) and writes a line for each to `output`.
/// Returns true when every attempt was refused.
bool selfTestSandbox(int output);

} // namespace qrx::reader
