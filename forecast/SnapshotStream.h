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
// come between tables. A stream is whole
// only when it ends with 'Z' directly after the last record; 'X' ends it as a failed read.
// Limits no sound stream comes near keep a garbled one from asking for gigabytes: at most
// kMaxStreamColumns columns, kMaxStreamIndexes indexes per table and kMaxStreamTextLength
// code units per text.

#include "core/DbError.h"
#include "forecast/JetSnapshot.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qrx {

constexpr std::uint32_t kMaxStreamColumns = 4096;
constexpr std::uint32_t kMaxStreamIndexes = 4096;
constexpr std::uint32_t kMaxStreamTextLength = 256u << 20;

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
    /// The greatest value of a column, in index order (compareValues); Null when no row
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
/// writes.
struct SnapshotStreamBroken {};
/// The writer reported that the reading failed, with the DbError's message.
struct SnapshotReadingFailed {
    QString message;
};

/// Reads the stream through `refill` (which appends bytes and returns false at the end;
/// it may throw to give up) and hands what it holds to a sink.
class SnapshotStreamReader {
public:
    using Refill = std::function<bool(std::string&)>;
    explicit SnapshotStreamReader(Refill refill) : m_refill(std::move(refill)) {}

    /// Throws SnapshotStreamBroken or SnapshotReadingFailed.
    void readInto(SnapshotSink& sink);
    /// True when nothing follows what was read.
    bool atEnd();

private:
    JetSnapshot::Table getHeader();
    Value getValue();
    QString getText();
    std::uint32_t getCount(std::uint32_t limit);
    template <typename T> T get();
    void need(std::size_t n);
    bool more();

    Refill m_refill;
    std::string m_buffer;
    std::size_t m_pos = 0;
};

/// The error for a file whose reading process gave no whole snapshot: "The database file
/// "<path>" is damaged: it could not be read (<why>)."
DbError unreadableFileError(const QString& path, const QString& why);

/// The whole stream of a snapshot in memory (for tests and stand-in readers).
QByteArray serializeSnapshot(const JetSnapshot& snapshot);
/// Throws DbError naming `path` when the bytes are not a whole snapshot, or with the
/// writer's message when they report a failed read.
JetSnapshot deserializeSnapshot(const QByteArray& bytes, const QString& path);

} // namespace qrx
