#pragma once

#include "forecast/JetSnapshot.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace qrx {

/// Where libmdb reads a forecast file. libmdb is C code that trusts the file: a damaged
/// file can make it read out of bounds or loop. In a child process such a fault ends the
/// child, not the program, and the file counts as damaged.
enum class JetReadMode {
    ChildProcess, ///< the default: libmdb runs in a forked child with a time limit
    InProcess     ///< libmdb runs here; for the fuzz target, which must see its faults
};

void setJetReadMode(JetReadMode mode);
JetReadMode jetReadMode();

/// Receives a snapshot as it is read: per table its header (name, columns, indexes; no
/// rows), then its rows in file order, then its end.
class SnapshotSink {
public:
    virtual ~SnapshotSink() = default;
    virtual void setJetVersion(int version) = 0;
    virtual void beginTable(const JetSnapshot::Table& header) = 0;
    virtual void addRow(std::vector<Value>&& row) = 0; ///< one value per column
    virtual void endTable() = 0;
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

using SnapshotReading = std::function<void(SnapshotSink&)>;

/// Runs `read` (which must read through libmdb only from memory: no files, no threads) in
/// a forked child that streams what it reads through a pipe, and builds the snapshot
/// here as it arrives. Throws DbError naming `path` when the child dies by a signal,
/// ends before the snapshot is whole, or takes longer than `timeLimitMs`; a DbError
/// thrown by `read` in the child arrives here with its message.
JetSnapshot readInChildProcess(const QString& path, const SnapshotReading& read, int timeLimitMs);
/// As above, handing what arrives to `sink` (which may throw DbError to stop the reading).
void readInChildProcess(const QString& path, const SnapshotReading& read, int timeLimitMs,
                        SnapshotSink& sink);

/// The compact binary form the child passes on, whole in memory (for tests).
QByteArray serializeSnapshot(const JetSnapshot& snapshot);
/// Throws DbError naming `path` when the bytes are not a whole snapshot.
JetSnapshot deserializeSnapshot(const QByteArray& bytes, const QString& path);

} // namespace qrx
