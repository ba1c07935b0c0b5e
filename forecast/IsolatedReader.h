#pragma once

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

/// Reads a file in the reading program: `input`, a descriptor of the file's bytes, is its
/// standard input (read by position, from the start), the snapshot stream (SnapshotStream.h)
/// its standard output, and what arrives is handed to `sink` (which may throw DbError to
/// stop the reading). `path` names the file in messages. Throws DbError naming the file
/// when the program cannot be started, dies by a signal, ends with a status other than
/// 0, sends a stream that is broken or not whole, or takes longer than `timeLimitMs`; a
/// DbError the reading itself raised arrives with its message.
void readInReaderProcess(int input, const QString& path, const ReadRequest& request,
                         int timeLimitMs, SnapshotSink& sink);
/// A reading process started ahead of need: it reads while this program does other work,
/// and its answer is taken later. The time limit counts from the start.
class ReaderRun {
public:
    /// Starts the reading program as readInReaderProcess does; throws DbError naming the
    /// file when it can't be started.
    static std::unique_ptr<ReaderRun> start(int input, const QString& path,
                                            const ReadRequest& request, int timeLimitMs);
    /// Ends a reader whose answer was never taken.
    ~ReaderRun();
    ReaderRun(const ReaderRun&) = delete;
    ReaderRun& operator=(const ReaderRun&) = delete;

    /// Takes the answer, once, as readInReaderProcess does.
    void receive(SnapshotSink& sink);

private:
    ReaderRun(QString path, int pid, int pipe, int timeLimitMs);

    QString m_path;
    int m_pid;
    int m_pipe; ///< -1 once the answer is taken
    int m_timeLimitMs;
    long long m_deadlineNs; ///< steady clock
};

/// The open file's tables (all when `tables` is empty) read as above into a snapshot.
JetSnapshot readInReaderProcess(QFile& file, const QStringList& tables, int timeLimitMs);

} // namespace qrx
