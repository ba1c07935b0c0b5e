#pragma once

#include "core/DbError.h"
#include "forecast/JetSnapshot.h"
#include "forecast/ReadRequest.h"
#include "forecast/SnapshotStream.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace qrx {

/// Where libmdb reads a forecast file. libmdb is C code that trusts the file: a damaged
/// file can make it read out of bounds or loop. In a reading process of its own such a
/// fault ends that process, not the program, and the file counts as damaged.
enum class JetReadMode {
    ChildProcess, ///< the default: libmdb runs in qrx-reader, started with a time limit
    InProcess     ///< libmdb runs here; for the fuzz target, which must see its faults
};

void setJetReadMode(JetReadMode mode);
JetReadMode jetReadMode();

/// The reading program and the arguments put before the ones the program passes; an
/// empty path gives back the default, qrx-reader beside this program (in the folder of
/// the application, or without one of /proc/self/exe). For tests, which start stand-ins.
void setReaderExecutable(const QString& path, const QStringList& leadingArguments = {});
QString readerExecutable();

/// The reading program itself failed, whatever the file holds: it is missing or can't be
/// started, could not lock itself down, or one of its limits (processor time, memory, the
/// time this program waits for it) stopped it. The message, in plain words for the user,
/// names the program or the limit.
class ReaderFailure : public DbError {
public:
    using DbError::DbError;
};

/// Reads a file in the reading program: `input`, a descriptor of the file's `fileSize`
/// bytes, is its standard input (read by position, from the start), the snapshot stream
/// (SnapshotStream.h) its standard output, checked as untrusted input as it arrives, and
/// what arrives is handed to `sink` (which may throw DbError to stop the reading). `path`
/// names the file in messages. Throws ReaderFailure when the program cannot be started,
/// or its limits stop it, or this program waits on it for longer than `timeLimitMs` in
/// all (time it was not waiting, stopped or busy elsewhere, does not count); throws
/// DbError naming the file when it dies by another signal, ends with a status other than
/// 0, or sends a stream that is unsound or not whole; a DbError the reading itself raised
/// arrives with its message.
void readInReaderProcess(int input, qint64 fileSize, const QString& path,
                         const ReadRequest& request, int timeLimitMs, SnapshotSink& sink);
/// A reading process started ahead of need: it reads while this program does other work,
/// and its answer is taken later.
class ReaderRun {
public:
    /// Starts the reading program as readInReaderProcess does; throws ReaderFailure when it
    /// can't be started.
    static std::unique_ptr<ReaderRun> start(int input, qint64 fileSize, const QString& path,
                                            const ReadRequest& request, int timeLimitMs);
    /// Ends a reader whose answer was never taken.
    ~ReaderRun();
    ReaderRun(const ReaderRun&) = delete;
    ReaderRun& operator=(const ReaderRun&) = delete;

    /// Takes the answer, once, as readInReaderProcess does.
    void receive(SnapshotSink& sink);

private:
    enum class ReaderEnd { Whole, Unfinished, TimedOut };
    ReaderRun(QString path, QString program, qint64 fileSize, int pid, int pipe, int timeLimitMs);
    /// Throws what the reader's end and exit status mean; returns for a sound answer.
    void judge(ReaderEnd end, int status, const QString& failure, bool failureIsMessage) const;

    QString m_path;
    QString m_program;
    qint64 m_fileSize;
    int m_pid;
    int m_pipe; ///< -1 once the answer is taken
    int m_timeLimitMs;
};

/// The open file's tables (all when `tables` is empty) read as above into a snapshot.
JetSnapshot readInReaderProcess(QFile& file, const QStringList& tables, int timeLimitMs);

} // namespace qrx
