#include "forecast/IsolatedReader.h"

#include "core/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace qrx {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<JetReadMode> g_mode{JetReadMode::ChildProcess};

QMutex g_readerMutex;
QString g_readerPath;
QStringList g_readerLeadingArguments;

struct StreamTimedOut {};

[[noreturn]] void unreadable(const QString& path, const QString& why) {
    throw unreadableFileError(path, why);
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString defaultReaderPath() {
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
    return QDir(folder).filePath(QStringLiteral("qrx-reader"));
}

/// The whole command line of the reading program for this file.
std::vector<QByteArray> readerCommand(const QString& path, const ReadRequest& request,
                                      int timeLimitMs) {
    QStringList leading;
    QString program;
    {
        const QMutexLocker lock(&g_readerMutex);
        program = g_readerPath;
        leading = g_readerLeadingArguments;
    }
    if (program.isEmpty())
        program = defaultReaderPath();
    // The reader's own CPU limit only stops it when this program is gone; while it lives,
    // the time limit here comes first.
    const int cpuSeconds = (timeLimitMs + 999) / 1000 + 1;
    QStringList arguments = leading;
    arguments << QStringLiteral("--name") << path << QStringLiteral("--cpu-seconds")
              << QString::number(cpuSeconds);
    if (!request.tables.isEmpty())
        arguments << QStringLiteral("--tables") << request.tables.join(QLatin1Char(','));
    if (request.describeOthers)
        arguments << QStringLiteral("--describe-others");
    if (request.greatestOf)
        arguments << QStringLiteral("--greatest")
                  << request.greatestOf->table + QLatin1Char('.') + request.greatestOf->column;
    std::vector<QByteArray> command{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        command.push_back(argument.toLocal8Bit());
    return command;
}

/// Starts the command with the file as its standard input and the pipe's write end as
/// its standard output; no other descriptor of this program reaches it. Returns 0 or an
/// errno value.
int startReader(const std::vector<QByteArray>& command, int input, int output, pid_t* pid) {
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

/// Appends what the pipe holds, waiting until the deadline at most. False at its end.
bool refillFromPipe(int fd, Clock::time_point deadline, std::string& buffer) {
    char chunk[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            throw StreamTimedOut();
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count() + 1, 1 << 30)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
            continue; // the loop's test reports the time-out
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, std::size_t(n));
        return true;
    }
}

/// The reader's status, waiting until the deadline at most and then ending it; -1 when
/// there is none to have (SIGCHLD ignored elsewhere in the program reaps it unseen).
int waitForReader(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    auto pause = std::chrono::microseconds(100);
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return -1;
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

} // namespace

void setJetReadMode(JetReadMode mode) {
    g_mode = mode;
}

JetReadMode jetReadMode() {
    return g_mode;
}

void setReaderExecutable(const QString& path, const QStringList& leadingArguments) {
    const QMutexLocker lock(&g_readerMutex);
    g_readerPath = path;
    g_readerLeadingArguments = leadingArguments;
}

QString readerExecutable() {
    {
        const QMutexLocker lock(&g_readerMutex);
        if (!g_readerPath.isEmpty())
            return g_readerPath;
    }
    return defaultReaderPath();
}

JetSnapshot readInReaderProcess(QFile& file, const QStringList& tables, int timeLimitMs) {
    SnapshotBuilder builder(file.fileName());
    ReadRequest request;
    request.tables = tables;
    readInReaderProcess(file.handle(), file.fileName(), request, timeLimitMs, builder);
    return builder.take();
}

void readInReaderProcess(int input, const QString& path, const ReadRequest& request,
                         int timeLimitMs, SnapshotSink& sink) {
    ReaderRun::start(input, path, request, timeLimitMs)->receive(sink);
}

std::unique_ptr<ReaderRun> ReaderRun::start(int input, const QString& path,
                                            const ReadRequest& request, int timeLimitMs) {
    const std::vector<QByteArray> command = readerCommand(path, request, timeLimitMs);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        unreadable(path, QStringLiteral("no pipe to a reading process: %1").arg(errorText(errno)));
    pid_t pid = 0;
    const int started = startReader(command, input, fds[1], &pid);
    ::close(fds[1]);
    if (started != 0) {
        ::close(fds[0]);
        unreadable(path, QStringLiteral("the reading program %1 cannot be started: %2")
                             .arg(QFile::decodeName(command.front()), errorText(started)));
    }
    // Fewer, larger reads while the reader streams a big file; a refusal changes nothing.
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    return std::unique_ptr<ReaderRun>(new ReaderRun(path, pid, fds[0], timeLimitMs));
}

ReaderRun::ReaderRun(QString path, int pid, int pipe, int timeLimitMs)
    : m_path(std::move(path)), m_pid(pid), m_pipe(pipe), m_timeLimitMs(timeLimitMs),
      m_deadlineNs(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       (Clock::now() + std::chrono::milliseconds(timeLimitMs)).time_since_epoch())
                       .count()) {}

ReaderRun::~ReaderRun() {
    if (m_pipe < 0)
        return;
    // Never received: the reader is not wanted any more.
    ::close(m_pipe);
    ::kill(m_pid, SIGKILL);
    waitForReader(m_pid, Clock::now() + std::chrono::seconds(5));
}

void ReaderRun::receive(SnapshotSink& sink) {
    if (m_pipe < 0)
        throw DbError(QStringLiteral("The reading of \"%1\" was taken already.").arg(m_path));
    const int pipe = std::exchange(m_pipe, -1);
    const QString& path = m_path;
    const pid_t pid = m_pid;
    const int timeLimitMs = m_timeLimitMs;
    // The time counts from the start: a reader started ahead has had its time.
    const Clock::time_point deadline{std::chrono::nanoseconds(m_deadlineNs)};

    // The snapshot is built here while the reader still reads: the two run side by side.
    SnapshotStreamReader reader(
        [&](std::string& buffer) { return refillFromPipe(pipe, deadline, buffer); });
    enum class Outcome { Whole, Failed, Broken, TimedOut } outcome = Outcome::Broken;
    QString failure;
    try {
        reader.readInto(sink);
        outcome = Outcome::Whole;
    } catch (const DbError& error) { // the sink refused what arrived
        outcome = Outcome::Failed;
        failure = error.message();
    } catch (const SnapshotReadingFailed& failed) {
        outcome = Outcome::Failed;
        failure = failed.message;
    } catch (const SnapshotStreamBroken&) {
        outcome = Outcome::Broken;
    } catch (const StreamTimedOut&) {
        outcome = Outcome::TimedOut;
    }
    ::close(pipe);
    if (outcome == Outcome::Broken || outcome == Outcome::TimedOut)
        ::kill(pid, SIGKILL); // it may still run; one that has ended is not harmed
    const int status =
        waitForReader(pid, std::max(deadline, Clock::now() + std::chrono::seconds(5)));

    switch (outcome) {
    case Outcome::Whole:
        // A status of -1 leaves no exit to judge; the stream itself came whole to its end.
        if (status < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            return;
        unreadable(path, QStringLiteral("the reading process did not end cleanly"));
    case Outcome::Failed:
        throw DbError(failure);
    case Outcome::TimedOut:
        unreadable(
            path,
            QStringLiteral("reading it took longer than %1 s").arg((timeLimitMs + 999) / 1000));
    case Outcome::Broken:
        break;
    }
    if (status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        unreadable(
            path,
            QStringLiteral("the reading process failed with signal %1").arg(WTERMSIG(status)));
    if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        unreadable(
            path,
            QStringLiteral("the reading process ended with status %1").arg(WEXITSTATUS(status)));
    unreadable(path, QStringLiteral("the reading process ended without a whole answer"));
}

} // namespace qrx
