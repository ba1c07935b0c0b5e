#include "forecast/IsolatedReader.h"

#include "core/DbError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qrx {

namespace {

std::atomic<JetReadMode> g_mode{JetReadMode::ChildProcess};

// The stream: the magic, then records, each a tag and its fields, in host byte order
// (both ends are this program on this machine).
constexpr char kMagic[4] = {'Q', 'R', 'X', 'S'};
enum Tag : char {
    kVersion = 'V',  // u8 Jet version
    kTable = 'T',    // name, columns (name, kind), indexes (name, flags, key columns)
    kRow = 'R',      // one value per column of the table begun last
    kTableEnd = 'E', //
    kError = 'X',    // a DbError's message: the reading failed as a sound reader does
    kDone = 'Z'      // the snapshot is whole
};

// Limits no sound stream comes near: they keep a garbled stream from asking for gigabytes.
constexpr std::uint32_t kMaxColumns = 4096;
constexpr std::uint32_t kMaxIndexes = 4096;
constexpr std::uint32_t kMaxTextLength = 256u << 20;

constexpr std::size_t kFlushSize = 1 << 17;

/// Writes the stream through `flush`, in chunks, as the snapshot is read.
class StreamWriter : public SnapshotSink {
public:
    using Flush = std::function<bool(const char*, std::size_t)>;
    explicit StreamWriter(Flush flush) : m_flush(std::move(flush)) {
        m_buffer.reserve(kFlushSize + 4096);
        m_buffer.append(kMagic, sizeof kMagic);
    }

    void setJetVersion(int version) override {
        put(kVersion);
        put(static_cast<std::uint8_t>(version));
    }
    void beginTable(const JetSnapshot::Table& header) override {
        put(kTable);
        putText(header.name);
        putSize(header.columns.size());
        for (const auto& column : header.columns) {
            putText(column.name);
            put(static_cast<std::uint8_t>(column.kind));
        }
        putSize(header.indexes.size());
        for (const auto& index : header.indexes) {
            putText(index.name);
            put(static_cast<std::uint8_t>((index.primaryKey ? 1 : 0) | (index.unique ? 2 : 0)));
            putSize(std::size_t(index.columns.size()));
            for (const QString& column : index.columns)
                putText(column);
        }
    }
    void addRow(std::vector<Value>&& row) override { addRow(row); }
    void addRow(const std::vector<Value>& row) {
        put(kRow);
        for (const Value& value : row)
            putValue(value);
        if (m_buffer.size() >= kFlushSize)
            flush();
    }
    void endTable() override { put(kTableEnd); }
    void done() { put(kDone); }
    void error(const QString& message) { // replaces what was not yet sent of a partial read
        put(kError);
        putText(message);
    }
    /// False when the bytes could not be passed on; later calls then do nothing.
    bool flush() {
        if (m_ok && !m_buffer.empty())
            m_ok = m_flush(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return m_ok;
    }

private:
    template <typename T> void put(T value) {
        m_buffer.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putSize(std::size_t n) { put(static_cast<std::uint32_t>(n)); }
    void putText(const QString& s) {
        putSize(std::size_t(s.size()));
        m_buffer.append(reinterpret_cast<const char*>(s.utf16()),
                        std::size_t(s.size()) * sizeof(char16_t));
    }
    void putValue(const Value& v) {
        const Value::Kind kind = v.kind();
        put(static_cast<std::uint8_t>(kind));
        switch (kind) {
        case Value::Kind::Null:
            break;
        case Value::Kind::Boolean:
            put(static_cast<std::uint8_t>(v.toInteger() != 0));
            break;
        case Value::Kind::Integer:
            put(v.toInteger());
            break;
        case Value::Kind::Double:
            put(v.toDouble());
            break;
        case Value::Kind::Single:
            put(static_cast<float>(v.toDouble()));
            break;
        case Value::Kind::DateTime:
            put(v.toJetDateTime().days);
            break;
        case Value::Kind::Currency:
            put(currencyUnits(v));
            break;
        case Value::Kind::Text:
            putText(v.toText());
            break;
        }
    }
    /// The exact count of ten-thousandths, taken from the value's "-123.4567" text form
    /// (a double would lose digits of large amounts).
    static std::int64_t currencyUnits(const Value& v) {
        const QString text = v.toText();
        std::uint64_t units = 0;
        for (const QChar c : text)
            if (c.isDigit())
                units = units * 10 + std::uint64_t(c.digitValue());
        return static_cast<std::int64_t>(text.startsWith(QLatin1Char('-')) ? 0 - units : units);
    }

    Flush m_flush;
    std::string m_buffer;
    bool m_ok = true;
};

/// Why the stream ended without a whole snapshot.
struct StreamBroken {};
struct StreamTimedOut {};
struct ReadingFailed {
    QString message;
};

/// Reads the stream through `refill` (which appends bytes and returns false at the end)
/// and hands what it holds to a sink. Throws StreamBroken on a stream that ends early or
/// holds what no writer wrote, ReadingFailed when the writer sent an error.
class StreamReader {
public:
    using Refill = std::function<bool(std::string&)>;
    explicit StreamReader(Refill refill) : m_refill(std::move(refill)) {}

    void readInto(SnapshotSink& sink) {
        for (const char expected : kMagic)
            if (get<char>() != expected)
                throw StreamBroken();
        std::size_t width = 0;
        bool inTable = false;
        for (;;) {
            switch (get<char>()) {
            case kVersion:
                sink.setJetVersion(get<std::uint8_t>());
                break;
            case kTable: {
                if (inTable)
                    throw StreamBroken();
                const JetSnapshot::Table header = getHeader();
                width = header.columns.size();
                inTable = true;
                sink.beginTable(header);
                break;
            }
            case kRow: {
                if (!inTable)
                    throw StreamBroken();
                std::vector<Value> row;
                row.reserve(width);
                for (std::size_t c = 0; c < width; ++c)
                    row.push_back(getValue());
                sink.addRow(std::move(row));
                break;
            }
            case kTableEnd:
                if (!inTable)
                    throw StreamBroken();
                inTable = false;
                sink.endTable();
                break;
            case kError:
                throw ReadingFailed{getText()};
            case kDone:
                if (inTable)
                    throw StreamBroken();
                return;
            default:
                throw StreamBroken();
            }
        }
    }
    /// True when nothing follows what was read.
    bool atEnd() { return m_pos == m_buffer.size() && !more(); }

private:
    JetSnapshot::Table getHeader() {
        JetSnapshot::Table header;
        header.name = getText();
        header.columns.resize(getCount(kMaxColumns));
        for (auto& column : header.columns) {
            column.name = getText();
            const auto kind = get<std::uint8_t>();
            if (kind > static_cast<std::uint8_t>(Value::Kind::Single))
                throw StreamBroken();
            column.kind = static_cast<Value::Kind>(kind);
        }
        header.indexes.resize(getCount(kMaxIndexes));
        for (auto& index : header.indexes) {
            index.name = getText();
            const auto flags = get<std::uint8_t>();
            index.primaryKey = flags & 1;
            index.unique = flags & 2;
            const std::uint32_t keys = getCount(kMaxColumns);
            for (std::uint32_t k = 0; k < keys; ++k)
                index.columns << getText();
        }
        return header;
    }
    Value getValue() {
        switch (static_cast<Value::Kind>(get<std::uint8_t>())) {
        case Value::Kind::Null:
            return Value::null();
        case Value::Kind::Boolean:
            return Value::boolean(get<std::uint8_t>() != 0);
        case Value::Kind::Integer:
            return Value::integer(get<std::int64_t>());
        case Value::Kind::Double:
            return Value::real(get<double>());
        case Value::Kind::Single:
            return Value::single(get<float>());
        case Value::Kind::DateTime:
            return Value::dateTime(JetDateTime{get<double>()});
        case Value::Kind::Currency:
            return Value::currency(Currency{get<std::int64_t>()});
        case Value::Kind::Text:
            return Value::text(getText());
        }
        throw StreamBroken();
    }
    QString getText() {
        const std::size_t n = getCount(kMaxTextLength);
        need(n * sizeof(char16_t));
        QString s(reinterpret_cast<const QChar*>(m_buffer.data() + m_pos), qsizetype(n));
        m_pos += n * sizeof(char16_t);
        return s;
    }
    std::uint32_t getCount(std::uint32_t limit) {
        const auto n = get<std::uint32_t>();
        if (n > limit)
            throw StreamBroken();
        return n;
    }
    template <typename T> T get() {
        need(sizeof(T));
        T value;
        std::memcpy(&value, m_buffer.data() + m_pos, sizeof value);
        m_pos += sizeof value;
        return value;
    }
    void need(std::size_t n) {
        while (m_buffer.size() - m_pos < n)
            if (!more())
                throw StreamBroken();
    }
    bool more() {
        m_buffer.erase(0, m_pos); // keep only what is still to be read
        m_pos = 0;
        return m_refill(m_buffer);
    }

    Refill m_refill;
    std::string m_buffer;
    std::size_t m_pos = 0;
};

[[noreturn]] void unreadable(const QString& path, const QString& why) {
    throw DbError(QStringLiteral("The database file \"%1\" is damaged: it could not be read (%2).")
                      .arg(path, why));
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

/// The child's whole life: read, stream, end without running the parent's exit handlers
/// or destructors (they belong to the parent's state).
[[noreturn]] void runChild(int fd, const SnapshotReading& read) {
    int status = 3;
    try {
        StreamWriter writer(
            [fd](const char* data, std::size_t size) { return writeAll(fd, data, size); });
        try {
            read(writer);
            writer.done();
        } catch (const DbError& error) {
            writer.error(error.message());
        }
        if (writer.flush())
            status = 0;
    } catch (...) {
        status = 4; // out of memory and the like: the parent reports the file unreadable
    }
    ::_exit(status);
}

/// Appends what the pipe holds, waiting until the deadline at most. False at its end.
bool refillFromPipe(int fd, std::chrono::steady_clock::time_point deadline, std::string& buffer) {
    char chunk[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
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

int waitForChild(pid_t pid) {
    int status = 0;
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

void SnapshotBuilder::beginTable(const JetSnapshot::Table& header) {
    m_snapshot.tables.push_back(header);
}

void SnapshotBuilder::addRow(std::vector<Value>&& row) {
    m_snapshot.tables.back().rows.push_back(std::move(row));
}

QByteArray serializeSnapshot(const JetSnapshot& snapshot) {
    QByteArray out;
    StreamWriter writer([&out](const char* data, std::size_t size) {
        out.append(data, qsizetype(size));
        return true;
    });
    writer.setJetVersion(snapshot.jetVersion);
    for (const auto& table : snapshot.tables) {
        JetSnapshot::Table header;
        header.name = table.name;
        header.columns = table.columns;
        header.indexes = table.indexes;
        writer.beginTable(header);
        for (const auto& row : table.rows)
            writer.addRow(row);
        writer.endTable();
    }
    writer.done();
    writer.flush();
    return out;
}

JetSnapshot deserializeSnapshot(const QByteArray& bytes, const QString& path) {
    bool given = false;
    StreamReader reader([&](std::string& buffer) {
        if (given)
            return false;
        given = true;
        buffer.append(bytes.constData(), std::size_t(bytes.size()));
        return true;
    });
    SnapshotBuilder builder(path);
    try {
        reader.readInto(builder);
        if (!reader.atEnd())
            throw StreamBroken();
    } catch (const StreamBroken&) {
        unreadable(path, QStringLiteral("its snapshot is incomplete"));
    } catch (const ReadingFailed& failed) {
        throw DbError(failed.message);
    }
    return builder.take();
}

JetSnapshot readInChildProcess(const QString& path, const SnapshotReading& read, int timeLimitMs) {
    SnapshotBuilder builder(path);
    readInChildProcess(path, read, timeLimitMs, builder);
    return builder.take();
}

void readInChildProcess(const QString& path, const SnapshotReading& read, int timeLimitMs,
                        SnapshotSink& builder) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        unreadable(path, QStringLiteral("no pipe to a reading process: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Freed heap pages given back first are pages neither process has to copy on write.
    ::malloc_trim(0);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        unreadable(path, QStringLiteral("no reading process: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], read);
    }
    ::close(fds[1]);
    // Fewer, larger reads while the child streams a big file; a refusal changes nothing.
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);

    // The snapshot is built here while the child still reads: the two run side by side.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    StreamReader reader(
        [&](std::string& buffer) { return refillFromPipe(fds[0], deadline, buffer); });
    enum class Outcome { Whole, Failed, Broken, TimedOut } outcome = Outcome::Broken;
    QString failure;
    try {
        reader.readInto(builder);
        outcome = Outcome::Whole;
    } catch (const DbError& error) { // the sink refused what arrived
        outcome = Outcome::Failed;
        failure = error.message();
    } catch (const ReadingFailed& failed) {
        outcome = Outcome::Failed;
        failure = failed.message;
    } catch (const StreamBroken&) {
        outcome = Outcome::Broken;
    } catch (const StreamTimedOut&) {
        outcome = Outcome::TimedOut;
    }
    ::close(fds[0]);
    if (outcome == Outcome::Broken || outcome == Outcome::TimedOut)
        ::kill(pid, SIGKILL); // it may still run; a child that has ended is not harmed
    const int status = waitForChild(pid);

    switch (outcome) {
    case Outcome::Whole:
        // A status of -1 (SIGCHLD ignored elsewhere in the program) leaves no exit to
        // judge; the stream itself came whole to its end.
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
    unreadable(path, QStringLiteral("the reading process ended without a whole answer"));
}

} // namespace qrx
