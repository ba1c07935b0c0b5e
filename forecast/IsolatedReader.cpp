#include "forecast/IsolatedReader.h"

#include "core/DbError.h"
#include "core/JetNames.h"
#include "forecast/ReaderProcess.h"
#include "forecast/StreamBudget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <new>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace qrx {

namespace {

using Clock = std::chrono::steady_clock;

QMutex g_readerMutex;
QString g_readerPath;
QStringList g_readerLeadingArguments;

struct StreamTimedOut {};
struct StreamStopped {};

/// How long the reader may take to end once its answer is taken or refused, in this
/// program's waiting time.
constexpr int kEndPatienceMs = 5000;
/// The longest single wait on the pipe, so that a program stopped inside one loses little.
constexpr int kLongestWaitMs = 100;

/// The time limit as the messages give it, in whole seconds rounded up.
int limitInSeconds(int timeLimitMs) {
    return (timeLimitMs + 999) / 1000;
}

/// The processor time the reader is allowed: a second beyond this program's limit, so that
/// a reader busy all the time this program waits is stopped by the wait first.
int allowedProcessorSeconds(int timeLimitMs) {
    return limitInSeconds(timeLimitMs) + 1;
}

/// Where the kernel stops the reader: twice its allowance. The kernel counts processor time
/// by samples that can run well ahead of the use wait4 reports afterwards, which is what
/// this program judges by; a stop at the allowance itself could be reported as less.
int kernelStopSeconds(int timeLimitMs) {
    return 2 * allowedProcessorSeconds(timeLimitMs);
}

[[noreturn]] void unreadable(const QString& path, const QString& why) {
    throw unreadableFileError(path, why);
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
    QStringList arguments = leading;
    arguments << QStringLiteral("--name") << path << QStringLiteral("--cpu-seconds")
              << QString::number(kernelStopSeconds(timeLimitMs));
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

std::chrono::nanoseconds threadProcessorTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

/// The time a reading may still take: this program's waits on the reading process, and
/// only those, plus the processor time this thread spends on the answer (checking it and
/// building from it), so that an answer that is slow to parse is bounded as one slow to
/// arrive. A wait counts for no more than it asked for, so a program that was stopped in
/// the middle of one (SIGSTOP, a debugger, a suspended laptop) or slow before it came to
/// read does not use up the reader's time: a reader that answered in time is heard.
class ReadingTime {
public:
    explicit ReadingTime(int limitMs) : m_leftMs(limitMs), m_parseStart(threadProcessorTime()) {}

    /// The next wait's length in milliseconds: short, so that a stop inside it costs little.
    int nextWaitMs() const {
        const auto parsedMs =
            std::chrono::ceil<std::chrono::milliseconds>(threadProcessorTime() - m_parseStart)
                .count();
        const long long left = m_leftMs - parsedMs;
        if (left <= 0)
            throw StreamTimedOut();
        return int(std::min<long long>(left, kLongestWaitMs));
    }
    /// A wait of `askedMs` took `took`.
    void waited(int askedMs, Clock::duration took) {
        const auto tookMs = std::chrono::ceil<std::chrono::milliseconds>(took).count();
        m_leftMs -= int(std::clamp<long long>(tookMs, 0, askedMs));
    }

private:
    int m_leftMs;
    std::chrono::nanoseconds m_parseStart;
};

/// Wakes a wait on the pipe when a stop is requested.
class StopWake {
public:
    explicit StopWake(std::stop_token stop)
        : m_stop(stop), m_fd(stop.stop_possible() ? ::eventfd(0, EFD_CLOEXEC) : -1) {
        m_callback.emplace(std::move(stop), [fd = m_fd] {
            if (fd >= 0) {
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
            }
        });
    }
    ~StopWake() {
        // The callback goes first: its end waits for a stop running it in another thread,
        // which would otherwise write to a descriptor closed, or by then another file's.
        m_callback.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StopWake(const StopWake&) = delete;
    StopWake& operator=(const StopWake&) = delete;

    int fd() const { return m_fd; }
    void throwIfStopped() const {
        if (m_stop.stop_requested())
            throw StreamStopped();
    }

private:
    std::stop_token m_stop;
    int m_fd;
    std::optional<std::stop_callback<std::function<void()>>> m_callback;
};

/// Appends what the pipe holds, waiting within the time left. False at its end.
bool refillFromPipe(int fd, ReadingTime& time, const StopWake& stop, std::string& buffer) {
    char chunk[65536];
    for (;;) {
        stop.throwIfStopped();
        const int waitMs = time.nextWaitMs();
        pollfd p[2] = {{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        const auto before = Clock::now();
        const int ready = ::poll(p, stop.fd() >= 0 ? 2 : 1, waitMs);
        time.waited(waitMs, Clock::now() - before);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0 || p[0].revents == 0)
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

/// How an answer's reading ended on this program's side.
enum class Outcome {
    Whole,    ///< the stream came whole and sound
    Refused,  ///< the sink refused what arrived, or the reading reported a failure
    Broken,   ///< the stream is unsound or ended early
    TimedOut, ///< this program's limit ran out
    Stopped,  ///< a stop was requested
    NoMemory  ///< this program ran out of memory building from it
};

} // namespace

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
                         const ReadRequest& request, int timeLimitMs, SnapshotSink& sink,
                         std::stop_token stop) {
    ReaderRun::start(input, fileSize, path, request, timeLimitMs)->receive(sink, std::move(stop));
}

std::unique_ptr<ReaderRun> ReaderRun::start(int input, qint64 fileSize, const QString& path,
                                            const ReadRequest& request, int timeLimitMs) {
    const std::vector<QByteArray> command = readerCommand(path, request, timeLimitMs);
    std::unique_ptr<ReaderProcess> process = ReaderProcess::start(command, input, path);
    return std::unique_ptr<ReaderRun>(new ReaderRun(path, QFile::decodeName(command.front()),
                                                    fileSize, request.budget, std::move(process),
                                                    timeLimitMs));
}

ReaderRun::ReaderRun(QString path, QString program, qint64 fileSize,
                     std::shared_ptr<StreamBudget> budget, std::unique_ptr<ReaderProcess> process,
                     int timeLimitMs)
    : m_path(std::move(path)), m_program(std::move(program)), m_fileSize(fileSize),
      m_budget(std::move(budget)), m_process(std::move(process)), m_timeLimitMs(timeLimitMs) {}

ReaderRun::~ReaderRun() = default; // the process, if its answer was never taken, ends now

void ReaderRun::receive(SnapshotSink& sink, std::stop_token stop) {
    if (!m_process)
        throw DbError(QStringLiteral("The reading of \"%1\" was taken already.").arg(m_path));
    // Owned here from now on: closed, ended and reaped however this function leaves.
    const std::unique_ptr<ReaderProcess> process = std::move(m_process);
    // Only the time spent here counts: a reader started ahead has read meanwhile.
    ReadingTime time(m_timeLimitMs);
    const StopWake wake(std::move(stop));

    // The snapshot is built here while the reader still reads: the two run side by side.
    SnapshotStreamReader reader(
        [&](std::string& buffer) { return refillFromPipe(process->pipe(), time, wake, buffer); },
        m_fileSize, m_budget);
    Outcome outcome = Outcome::Broken;
    QString failure;
    try {
        reader.readInto(sink);
        outcome = Outcome::Whole;
    } catch (const DbError& error) { // the sink refused what arrived
        outcome = Outcome::Refused;
        failure = error.message();
    } catch (const SnapshotReadingFailed& failed) {
        outcome = Outcome::Refused;
        failure = failed.message;
    } catch (const SnapshotStreamBroken& broken) {
        failure = broken.why;
    } catch (const StreamTimedOut&) {
        outcome = Outcome::TimedOut;
    } catch (const StreamStopped&) {
        outcome = Outcome::Stopped;
    } catch (const std::bad_alloc&) {
        outcome = Outcome::NoMemory;
    }
    // Ended before its pipe closes, so that its status is this program's SIGKILL, not a
    // SIGPIPE of its next write; one that has ended is not harmed.
    if (outcome != Outcome::Whole)
        process->kill();
    process->closePipe();
    const ReaderProcess::End end = process->reap(outcome == Outcome::Whole ? kEndPatienceMs : 0);

    // What this program saw itself decides; the reader's status only describes a damaged
    // answer, since a reader taken over by the file chooses it.
    const auto signalled = [&](int signal) {
        return end.status >= 0 && WIFSIGNALED(end.status) && WTERMSIG(end.status) == signal;
    };
    switch (outcome) {
    case Outcome::Whole:
        // A status of -1 leaves no exit to judge; the stream itself came whole to its end.
        if (end.status < 0 || (WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0))
            return;
        unreadable(m_path, QStringLiteral("the reading process did not end cleanly"));
    case Outcome::Stopped:
        throw ReadingAbandoned(
            QStringLiteral("The reading of %1 was abandoned.").arg(quoted(m_path)));
    case Outcome::NoMemory:
        throw DbError(QStringLiteral("The database file %1 could not be read: there is not "
                                     "enough memory for what it holds.")
                          .arg(quoted(m_path)));
    case Outcome::TimedOut:
        throw ReaderFailure(
            QStringLiteral("QUORAX could not read %1: its reading program %2 took longer than "
                           "the %3 s allowed and was stopped.")
                .arg(quoted(m_path), quoted(m_program))
                .arg(limitInSeconds(m_timeLimitMs)));
    case Outcome::Refused:
        throw DbError(failure);
    case Outcome::Broken:
        break;
    }
    // A reader that did not answer whole and had used its allowance was stopped for it,
    // whatever it said as it ended.
    const int allowedSeconds = allowedProcessorSeconds(m_timeLimitMs);
    if (end.processorTime >= std::chrono::seconds(allowedSeconds))
        throw ReaderFailure(
            QStringLiteral("QUORAX could not read %1: its reading program %2 used %3 s of "
                           "processor time (%4 s are allowed) and was stopped.")
                .arg(quoted(m_path), quoted(m_program))
                .arg(std::chrono::duration<double>(end.processorTime).count(), 0, 'f', 1)
                .arg(allowedSeconds));
    if (signalled(SIGSYS))
        unreadable(m_path, QStringLiteral("the reading process tried what its sandbox forbids "
                                          "and was stopped (signal %1)")
                               .arg(SIGSYS));
    if (end.status >= 0 && WIFSIGNALED(end.status) && WTERMSIG(end.status) != SIGKILL &&
        WTERMSIG(end.status) != SIGPIPE) // the two this program's ending of it gives
        unreadable(
            m_path,
            QStringLiteral("the reading process failed with signal %1").arg(WTERMSIG(end.status)));
    if (end.status >= 0 && WIFEXITED(end.status) && WEXITSTATUS(end.status) != 0)
        unreadable(m_path, QStringLiteral("the reading process ended with status %1")
                               .arg(WEXITSTATUS(end.status)));
    if (!failure.isEmpty())
        unreadable(m_path, QStringLiteral("its snapshot is unsound: %1").arg(failure));
    unreadable(m_path, QStringLiteral("the reading process ended without a whole answer"));
}

} // namespace qrx
