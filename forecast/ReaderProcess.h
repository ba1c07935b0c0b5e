#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace qrx {

/// One reading process and the read end of its standard output. Its destructor closes
/// the pipe and ends and reaps the process unless that was done, so that no way out of
/// a reading (an exception included) leaves a descriptor or a live child behind.
class ReaderProcess {
public:
    /// What the kernel reported of the process as it was reaped.
    struct End {
        int status = -1; ///< as waitpid gives it; -1 when the process was reaped unseen
        std::chrono::microseconds processorTime{0}; ///< user and system time it used
    };

    /// Starts `command` with `input` as its standard input and a pipe as its standard
    /// output; no other descriptor of this program reaches it. Throws ReaderFailure naming
    /// the program and `path` when it can't.
    static std::unique_ptr<ReaderProcess> start(const std::vector<QByteArray>& command, int input,
                                                const QString& path);
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    int pipe() const { return m_pipe; }
    void closePipe();
    /// Ends the process (SIGKILL) unless it was reaped; one that has ended is not harmed.
    void kill();
    /// Waits for the process to end for `patienceMs` of this program's time at most, ends
    /// it then, and reaps it. Once.
    End reap(int patienceMs);

private:
    ReaderProcess(pid_t pid, int pipe) : m_pid(pid), m_pipe(pipe) {}

    pid_t m_pid;
    int m_pipe;
    bool m_reaped = false;
};

} // namespace qrx
