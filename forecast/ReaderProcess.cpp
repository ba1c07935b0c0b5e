#include "forecast/ReaderProcess.h"

#include "core/JetNames.h"
#include "forecast/IsolatedReader.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace qrx {

namespace {

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Starts the command with the file as its standard input and the pipe's write end as
/// its standard output. Returns 0 or an errno value.
int spawnReader(const std::vector<QByteArray>& command, int input, int output, pid_t* pid) {
    std::vector<char*> argv;
    for (const QByteArray& part : command)
        argv.push_back(const_cast<char*>(part.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The reader starts with no signal blocked or ignored, whatever this program set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int result = ::posix_spawn(pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

std::chrono::microseconds processorTimeOf(const rusage& usage) {
    const auto micros = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

} // namespace

std::unique_ptr<ReaderProcess> ReaderProcess::start(const std::vector<QByteArray>& command,
                                                    int input, const QString& path) {
    const QString program = QFile::decodeName(command.front());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw ReaderFailure(QStringLiteral("QUORAX could not start its reading program %1: "
                                           "no pipe to it (%2).")
                                .arg(quoted(program), systemErrorText(errno)));
    pid_t pid = 0;
    const int started = spawnReader(command, input, fds[1], &pid);
    ::close(fds[1]);
    if (started != 0) {
        ::close(fds[0]);
        throw ReaderFailure(QStringLiteral("QUORAX could not start its reading program %1 to "
                                           "read %2: %3.")
                                .arg(quoted(program), quoted(path), systemErrorText(started)));
    }
    // Fewer, larger reads while the reader streams a big file; a refusal changes nothing.
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    return std::unique_ptr<ReaderProcess>(new ReaderProcess(pid, fds[0]));
}

ReaderProcess::~ReaderProcess() {
    closePipe();
    if (!m_reaped) {
        kill();
        reap(0);
    }
}

void ReaderProcess::closePipe() {
    if (m_pipe >= 0)
        ::close(std::exchange(m_pipe, -1));
}

void ReaderProcess::kill() {
    if (!m_reaped)
        ::kill(m_pid, SIGKILL);
}

ReaderProcess::End ReaderProcess::reap(int patienceMs) {
    End end;
    if (std::exchange(m_reaped, true))
        return end;
    rusage usage{};
    const auto reaped = [&](pid_t done) {
        if (done == m_pid)
            end.processorTime = processorTimeOf(usage);
        return done == m_pid;
    };
    auto pause = std::chrono::microseconds(100);
    for (auto waited = std::chrono::microseconds(0);; waited += pause) {
        const pid_t done = ::wait4(m_pid, &end.status, WNOHANG, &usage);
        if (reaped(done))
            return end;
        if (done < 0 && errno != EINTR) { // SIGCHLD ignored elsewhere reaps it unseen
            end.status = -1;
            return end;
        }
        if (waited >= std::chrono::milliseconds(patienceMs))
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    ::kill(m_pid, SIGKILL);
    for (;;) {
        const pid_t done = ::wait4(m_pid, &end.status, 0, &usage);
        if (reaped(done))
            return end;
        if (done < 0 && errno != EINTR) {
            end.status = -1;
            return end;
        }
    }
}

} // namespace qrx
