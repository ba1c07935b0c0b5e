#pragma once

// The snapshot stream: how the reading process (qrx-reader) passes what libmdb read to
// the program, table by table and row by row, so that the program builds its copy while
// the reader still reads.
//
// Format. Both ends are programs of one build on one machine, so every number is in the
// host's byte order (little-endian on the machines this program runs on) and has a fixed
// width: u8, u32, i64 or an IEEE 754 double (f64).
//
//   stream  := magic record*            magic is the 4 bytes "QRXS"
//   record  := tag:u8 fields            tag is one ASCII letter:
//     'V'  Jet version:     version:u8 (3 or 4)
//     'T'  table begins:    name:text, n:u32, n x (column name:text, kind:u8),
//                           m:u32, m x (index name:text, flags:u8 (1 primary key,
//                           2 unique), k:u32, k x key column name:text)
//     'R'  one row:         one value per column of the table begun last
//     'E'  table ends       (no fields)
//     'H'  table described: the fields of 'T'; its rows were not asked for
//     'G'  greatest value:  table:text, column:text, value (Null when no row holds one)
//     'X'  reading failed:  message:text, a DbError's message; nothing follows
//     'Z'  snapshot whole   (no fields); nothing follows
//   text    := length:u32 (UTF-16 code units), then the UTF-16 code units
//   value   := kind:u8 (Value::Kind) then by kind: Null nothing; Boolean u8 (0 or 1);
//              Integer i64; Double f64; DateTime f64 (Jet days since 1899-12-30);
//              Currency i64 (ten-thousandths); Text text
//
// A table's rows come between its 'T' and its 'E'; tables do not nest, and 'H' and 'G'
// come between tables. A stream is whole only when it ends with 'Z' directly after the
// last record; 'X' ends it as a failed read.
//
// The program reads the stream as untrusted input: the reading process parses a file from
// the internet, and a file crafted to take it over writes whatever it likes. So the reader
// below checks every record before anything is built from it, and the first fault ends
// the reading as a damaged file:
//  - 'V' names Jet 3 or 4;
//  - a table has a name and at least one column; no two tables, and no two columns of a
//    table, share a name (in any case); every index has at least one key column and each
//    key names a column of its table; a 'G' record names a table described or read before
//    it and a column of that table, and no column twice. Names are looked up in hashes,
//    so the checks take time in proportion to the stream's length;
//  - every value is Null or of its column's kind (a column of kind Null holds only Null);
//  - no count or text length exceeds the file's size in bytes (each column, index, key,
//    and character takes at least one byte of the file; an 'X' message, the reader's own
//    words, is exempt), nor the fixed limits kMaxStreamColumns, kMaxStreamIndexes and
//    kMaxStreamTextLength;
//  - the records of all the readings of one file (the start-up's partial read and the rest
//    read after it share one StreamBudget) are no more than the file's bytes, each record
//    but the 'X' or 'Z' that ends a stream counted;
//  - what the program builds from those readings stays within kStreamMemoryFactor times
//    the file's size plus kStreamMemoryAllowance, taken from the same budget before it is
//    built: each row at 25 bytes a cell (the store's 8-byte cell, with room for its block
//    doubling while it is copied, and its Null bit) and each text at what two copies of it
//    take (UTF-16 and UTF-8) with their bookkeeping, taken before it is read; a text that
//    its column holds already is given back once read, since the store keeps one copy of
//    it; each table, column, index key and greatest value at its bookkeeping. The store's
//    blocks of rows grow with the rows that arrive (ColumnStore.h), so that what this
//    counts is what they take. The key orders and SQLite's tables made for the first query
//    come on top, in proportion to the rows built;
//  - nothing follows 'Z'.
// An 'X' message is read no further than kMaxStreamMessageLength code units: the rest is
// skipped as it arrives, a chunk at a time, and never held. It is shown as text only:
// control characters become blanks.
// A sound forecast file takes about 3.5 times its size of that budget; 8 times leaves room
// for files of many short columns (a Jet Boolean takes one bit of a row, a stored one
// eight bytes).
// Time is bounded too: the reading counts the processor time its own thread spends on the
// answer (these checks and what the sink builds) against the reading's time limit, beside
// the time it waits for the answer (IsolatedReader.h), so that an answer crafted to be slow
// to parse is stopped as one slow to arrive, on whichever thread reads it.

#include "core/DbError.h"
#include "forecast/JetSnapshot.h"
#include "forecast/StreamBudget.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qrx {

/// Exit statuses of the reading process besides 0 (the stream was written whole, a failed
/// read included as an 'X' record); a call its sandbox forbids ends it by SIGSYS, too much
/// processor time by SIGXCPU. They explain a damaged answer on standard error; the program
/// takes none of them as a reason, since a reader taken over by the file chooses them.
constexpr int kReaderBadArgumentsStatus = 2;
constexpr int kReaderLockDownStatus = 3; ///< it could not lock itself down
constexpr int kReaderWriteStatus = 4;    ///< the stream could not be written
constexpr int kReaderOutOfMemoryStatus = 5;

constexpr std::uint32_t kMaxStreamColumns = 4096;
constexpr std::uint32_t kMaxStreamIndexes = 4096;
constexpr std::uint32_t kMaxStreamTextLength = 256u << 20;
constexpr std::uint32_t kMaxStreamMessageLength = 1000;
constexpr std::uint64_t kStreamMemoryFactor = 8;
constexpr std::uint64_t kStreamMemoryAllowance = 16u << 20;

/// Receives a snapshot as it is read: per table its header (name, columns, indexes; no
/// rows), then its rows in file order, then its end.
class SnapshotSink {
public:
    virtual ~SnapshotSink() = default;
    virtual void setJetVersion(int version) = 0;
    virtual void beginTable(const JetSnapshot::Table& header) = 0;
    virtual void addRow(std::vector<Value>&& row) = 0; ///< one value per column
    virtual void endTable() = 0;
    /// A table whose rows were not asked for: its name, columns and indexes.
    virtual void describeTable(const JetSnapshot::Table&) {}
    /// The greatest value of a column, in index order (compareKeys); Null when no row
    /// holds one.
    virtual void greatestValue(const QString& /*table*/, const QString& /*column*/,
                               const Value& /*value*/) {}
};

/// Collects what it receives into a JetSnapshot.
class SnapshotBuilder : public SnapshotSink {
public:
    explicit SnapshotBuilder(const QString& path) { m_snapshot.path = path; }
    void setJetVersion(int version) override { m_snapshot.jetVersion = version; }
    void beginTable(const JetSnapshot::Table& header) override;
    void addRow(std::vector<Value>&& row) override;
    void endTable() override {}
    JetSnapshot take() { return std::move(m_snapshot); }

private:
    JetSnapshot m_snapshot;
};

/// Passes every byte to the standard output, as a reading process sends its stream (a
/// SnapshotStreamWriter's flush); false when the output is closed or fails.
bool writeToStandardOutput(const char* data, std::size_t size);

/// Writes the stream through `flush`, in chunks of about 128 KB, as the snapshot is read.
class SnapshotStreamWriter : public SnapshotSink {
public:
    /// Passes bytes on; false when they could not be.
    using Flush = std::function<bool(const char*, std::size_t)>;
    explicit SnapshotStreamWriter(Flush flush);

    void setJetVersion(int version) override;
    void beginTable(const JetSnapshot::Table& header) override;
    void addRow(std::vector<Value>&& row) override { addRow(row); }
    void addRow(const std::vector<Value>& row);
    void endTable() override;
    void describeTable(const JetSnapshot::Table& header) override;
    void greatestValue(const QString& table, const QString& column, const Value& value) override;
    void done();                        ///< the snapshot is whole
    void error(const QString& message); ///< the reading failed with this message
    /// Passes on what is buffered. False when bytes could not be passed on; later calls
    /// then do nothing.
    bool flush();

private:
    template <typename T> void put(T value) {
        m_buffer.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putHeader(const JetSnapshot::Table& header);
    void putSize(std::size_t n);
    void putText(const QString& s);
    void putValue(const Value& v);

    Flush m_flush;
    std::string m_buffer;
    bool m_ok = true;
};

/// Why a stream ended without a whole snapshot: it ended early or holds what no writer
/// writes, as a phrase ("it ended early").
struct SnapshotStreamBroken {
    QString why;
};
/// The writer reported that the reading failed, with the DbError's message.
struct SnapshotReadingFailed {
    QString message;
};

/// Reads the stream of a file of `fileSize` bytes through `refill` (which appends bytes and
/// returns false at the end; it may throw to give up), checks each record as the format
/// above says, and hands what it holds to a sink. What it may cost is taken from `budget`
/// (a budget of its own for the file's size when none is given).
class SnapshotStreamReader {
public:
    using Refill = std::function<bool(std::string&)>;
    SnapshotStreamReader(Refill refill, std::int64_t fileSize,
                         std::shared_ptr<StreamBudget> budget = nullptr);

    /// Reads to the end of the stream. Throws SnapshotStreamBroken or SnapshotReadingFailed.
    void readInto(SnapshotSink& sink);

private:
    struct SeenTable {
        QString name;
        std::vector<JetSnapshot::Column> columns;
        QHash<QString, std::size_t> columnPlaces; ///< by case-folded name
        /// While the table's rows come: the texts of each column so far, which the store
        /// holds once whatever the number of rows that repeat them.
        std::vector<QSet<QString>> texts;
    };

    JetSnapshot::Table getHeader();
    void checkHeader(const JetSnapshot::Table& header, const SeenTable& seen) const;
    const SeenTable& seenTable(const QString& name) const;
    void readGreatest(SnapshotSink& sink);
    void readRow(SeenTable& table, SnapshotSink& sink);
    /// A value that must be Null or of the kind.
    Value getValueOf(Value::Kind kind);
    QString getText(std::uint32_t limit);
    QString getCodeUnits(std::size_t n);
    QString getMessage();
    void skip(std::size_t bytes);
    std::uint32_t getCount(std::uint32_t limit);
    void countRecord();
    void spend(std::uint64_t bytes);
    template <typename T> T get();
    void need(std::size_t n);
    bool more();

    Refill m_refill;
    std::string m_buffer;
    std::size_t m_pos = 0;
    std::uint32_t m_countLimit; ///< no count or text length beyond the file's size
    std::shared_ptr<StreamBudget> m_budget;
    std::vector<SeenTable> m_seen;            ///< the tables read or described so far
    QHash<QString, std::size_t> m_seenPlaces; ///< their places, by case-folded name
    QSet<QString> m_greatestSeen;             ///< the columns a greatest value was given for
};

/// The error for a file whose reading process gave no whole snapshot: "The database file
/// "<path>" is damaged: it could not be read (<why>)."
DbError unreadableFileError(const QString& path, const QString& why);

/// The whole stream of a snapshot in memory (for tests and stand-in readers).
QByteArray serializeSnapshot(const JetSnapshot& snapshot);
/// Reads a whole stream held in memory, from a file of `fileSize` bytes, into the sink.
/// Throws DbError naming `path` when the bytes are not a whole, sound snapshot, or with
/// the writer's message when they report a failed read.
void readSnapshotStream(const QByteArray& bytes, const QString& path, std::int64_t fileSize,
                        SnapshotSink& sink);
/// The same into a JetSnapshot.
JetSnapshot deserializeSnapshot(const QByteArray& bytes, const QString& path,
                                std::int64_t fileSize);

} // namespace qrx
