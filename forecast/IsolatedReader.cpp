#include "forecast/IsolatedReader.h"

#include "core/DbError.h"
#include "core/JetNames.h"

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

/// How long the reader may take to end once its answer is taken or refused, in this
/// program's waiting time.
constexpr int kEndPatienceMs = 5000;

/// The reader's limit of processor time: a second beyond the time this program waits, so
/// that a reader busy all that time is stopped by the wait first.
int cpuSecondsFor(int timeLimitMs) {
    return (timeLimitMs + 999) / 1000 + 1;
}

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
    const int cpuSeconds = cpuSecondsFor(timeLimitMs);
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

/// The time this program has waited on a reading process, and only that. A wait counts
/// for no more than it asked for, so a program that was stopped in the middle of one
/// (SIGSTOP, a debugger, a suspended laptop) or slow before it came to read does not use
/// up the reader's time: a reader that answered in time is heard.
class WaitingTime {
public:
    explicit WaitingTime(int limitMs) : m_leftMs(limitMs) {}

    /// The next wait's length in milliseconds: short, so that a stop inside it costs little.
    int nextWaitMs() const {
        if (m_leftMs <= 0)
            throw StreamTimedOut();
        return std::min(m_leftMs, 100);
    }
    /// A wait of `askedMs` took `took`.
    void waited(int askedMs, Clock::duration took) {
        const auto tookMs = std::chrono::ceil<std::chrono::milliseconds>(took).count();
        m_leftMs -= int(std::clamp<long long>(tookMs, 0, askedMs));
    }

private:
    int m_leftMs;
};

/// Appends what the pipe holds, waiting within the time left. False at its end.
bool refillFromPipe(int fd, WaitingTime& time, std::string& buffer) {
    char chunk[65536];
    for (;;) {
        const int waitMs = time.nextWaitMs();
        pollfd p{fd, POLLIN, 0};
        const auto before = Clock::now();
        const int ready = ::poll(&p, 1, waitMs);
        time.waited(waitMs, Clock::now() - before);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, std::size_t(n));
        return true;
    }
}

/// The reader's status, waiting `patienceMs` of this program's time at most and then
/// ending it; -1 when there is none to have (SIGCHLD ignored elsewhere in the program
/// reaps it unseen).
int waitForReader(pid_t pid, int patienceMs) {
    int status = 0;
    auto pause = std::chrono::microseconds(100);
    for (auto waited = std::chrono::microseconds(0);; waited += pause) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return -1;
        if (waited >= std::chrono::milliseconds(patienceMs))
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
    readInReaderProcess(file.handle(), file.size(), file.fileName(), request, timeLimitMs, builder);
    return builder.take();
}

void readInReaderProcess(int input, qint64 fileSize, const QString& path,
                         const ReadRequest& request, int timeLimitMs, SnapshotSink& sink) {
    ReaderRun::start(input, fileSize, path, request, timeLimitMs)->receive(sink);
}

std::unique_ptr<ReaderRun> ReaderRun::start(int input, qint64 fileSize, const QString& path,
                                            const ReadRequest& request, int timeLimitMs) {
    const std::vector<QByteArray> command = readerCommand(path, request, timeLimitMs);
    const QString program = QFile::decodeName(command.front());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw ReaderFailure(QStringLiteral("QUORAX could not start its reading program %1: "
                                           "no pipe to it (%2).")
                                .arg(quoted(program), errorText(errno)));
    pid_t pid = 0;
    const int started = startReader(command, input, fds[1], &pid);
    ::close(fds[1]);
    if (started != 0) {
        ::close(fds[0]);
        throw ReaderFailure(QStringLiteral("QUORAX could not start its reading program %1 to "
                                           "read %2: %3.")
                                .arg(quoted(program), quoted(path), errorText(started)));
    }
    // Fewer, larger reads while the reader streams a big file; a refusal changes nothing.
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    return std::unique_ptr<ReaderRun>(
        new ReaderRun(path, program, fileSize, pid, fds[0], timeLimitMs));
}

ReaderRun::ReaderRun(QString path, QString program, qint64 fileSize, int pid, int pipe,
                     int timeLimitMs)
    : m_path(std::move(path)), m_program(std::move(program)), m_fileSize(fileSize), m_pid(pid),
      m_pipe(pipe), m_timeLimitMs(timeLimitMs) {}

ReaderRun::~ReaderRun() {
    if (m_pipe < 0)
        return;
    // Never received: the reader is not wanted any more.
    ::close(m_pipe);
    ::kill(m_pid, SIGKILL);
    waitForReader(m_pid, kEndPatienceMs);
}

void ReaderRun::receive(SnapshotSink& sink) {
    if (m_pipe < 0)
        throw DbError(QStringLiteral("The reading of \"%1\" was taken already.").arg(m_path));
    const int pipe = std::exchange(m_pipe, -1);
    // Only the time spent waiting here counts: a reader started ahead has read meanwhile.
    WaitingTime time(m_timeLimitMs);

    // The snapshot is built here while the reader still reads: the two run side by side.
    SnapshotStreamReader reader(
        [&](std::string& buffer) { return refillFromPipe(pipe, time, buffer); }, m_fileSize);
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
    } catch (const SnapshotStreamBroken& broken) {
        outcome = Outcome::Broken;
        failure = broken.why;
    } catch (const StreamTimedOut&) {
        outcome = Outcome::TimedOut;
    }
    ::close(pipe);
    if (outcome == Outcome::Broken || outcome == Outcome::TimedOut)
        ::kill(m_pid, SIGKILL); // it may still run; one that has ended is not harmed
    judge(outcome == Outcome::TimedOut ? ReaderEnd::TimedOut
          : outcome == Outcome::Whole  ? ReaderEnd::Whole
                                       : ReaderEnd::Unfinished,
          waitForReader(m_pid, kEndPatienceMs), failure, outcome == Outcome::Failed);
}

void ReaderRun::judge(ReaderEnd end, int status, const QString& failure,
                      bool failureIsMessage) const {
    const QString limitSeconds = QString::number(cpuSecondsFor(m_timeLimitMs));
    const auto signalled = [status](int signal) {
        return status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == signal;
    };
    const auto exitedWith = [status](int code) {
        return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code;
    };
    // The reading program's own limits and faults first: they say nothing of the file.
    if (end == ReaderEnd::TimedOut)
        throw ReaderFailure(
            QStringLiteral("QUORAX could not read %1: its reading program %2 took longer than "
                           "the %3 s allowed and was stopped.")
                .arg(quoted(m_path), quoted(m_program))
                .arg((m_timeLimitMs + 999) / 1000));
    if (signalled(SIGXCPU))
        throw ReaderFailure(QStringLiteral("QUORAX could not read %1: its reading program %2 "
                                           "used the %3 s of processor time allowed and was "
                                           "stopped.")
                                .arg(quoted(m_path), quoted(m_program), limitSeconds));
    if (exitedWith(kReaderOutOfMemoryStatus))
        throw ReaderFailure(QStringLiteral("QUORAX could not read %1: its reading program %2 "
                                           "needed more memory than it may use.")
                                .arg(quoted(m_path), quoted(m_program)));
    if (exitedWith(kReaderBadArgumentsStatus) || exitedWith(kReaderLockDownStatus))
        throw ReaderFailure(
            QStringLiteral("QUORAX could not read %1: its reading program %2 could not run "
                           "(%3; its message is above).")
                .arg(quoted(m_path), quoted(m_program),
                     exitedWith(kReaderLockDownStatus)
                         ? QStringLiteral("it could not lock itself down")
                         : QStringLiteral("it did not take its arguments")));
    if (end == ReaderEnd::Whole) {
        // A status of -1 leaves no exit to judge; the stream itself came whole to its end.
        if (status < 0 || exitedWith(0))
            return;
        unreadable(m_path, QStringLiteral("the reading process did not end cleanly"));
    }
    if (failureIsMessage)
        throw DbError(failure);
    if (signalled(SIGSYS))
        unreadable(m_path, QStringLiteral("the reading process tried what its sandbox forbids "
                                          "and was stopped (signal %1)")
                               .arg(SIGSYS));
    if (status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        unreadable(
            m_path,
            QStringLiteral("the reading process failed with signal %1").arg(WTERMSIG(status)));
    if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        unreadable(
            m_path,
            QStringLiteral("the reading process ended with status %1").arg(WEXITSTATUS(status)));
    if (!failure.isEmpty())
        unreadable(m_path, QStringLiteral("its snapshot is unsound: %1").arg(failure));
    unreadable(m_path, QStringLiteral("the reading process ended without a whole answer"));
}

} // namespace qrx
