#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace qrx::reader {

/// Takes from this process every right the reading of a file from memory does not need,
/// for good: limits (no file may grow, no process may be made, no core file is written,
/// at most `cpuSeconds` of processor time, and an address space of what is mapped now
/// plus room for reading `inputBytes` of file), no new privileges, and a seccomp filter
/// that lets through only writing the stream and messages, memory (never executable),
/// futexes, ending, and signals to this process itself. Any other call ends the process
/// at once with SIGSYS, so a reader taken over by a crafted file can neither act nor
/// probe. What must open files (character-set modules) has to be loaded before. Returns
/// an empty string, or why the lock-down could not be made (then the process must not
/// read).
QString lockDown(int cpuSeconds, std::uint64_t inputBytes);

/// What a reader taken over by a crafted file would try; after lockDown each must end the
/// process.
enum class ForbiddenAttempt {
    OpenForReading, ///< open a file of the user's to read it
    CreateFile,     ///< open a file for writing, creating it
    Socket,         ///< open a network socket
    NewProcess,     ///< make a new process
    StartProgram,   ///< execute a program
    SignalOther,    ///< send a signal to another process
    RunnableMemory, ///< make memory executable, to run code the file brought
};

/// The attempt named `name` ("open", "create", "socket", "process", "exec", "signal",
/// "exec-memory").
std::optional<ForbiddenAttempt> forbiddenAttemptNamed(const QString& name);

/// After lockDown: makes the attempt and writes what happened to `output`. The sandbox is
/// meant to end the process, except for RunnableMemory, which it refuses: returns true
/// when the attempt was refused, false when it was let through.
bool attemptForbidden(ForbiddenAttempt attempt, int output);

} // namespace qrx::reader
