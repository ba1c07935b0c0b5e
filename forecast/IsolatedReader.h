#pragma once

#include "core/DbError.h"
#include "forecast/JetSnapshot.h"
#include "forecast/ReadRequest.h"
#include "forecast/SnapshotStream.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <stop_token>

namespace qrx {

/// The reading program and the arguments put before the ones the program passes; an
/// empty path gives back the default, qrx-reader beside this program (in the folder of
/// the application, or without one of /proc/self/exe). For tests, which start stand-ins.
void setReaderExecutable(const QString& path, const QStringList& leadingArguments = {});
QString readerExecutable();

/// The reading program itself failed, whatever the file holds, as this program saw it: it
/// is missing or can't be started, this program waited on it for longer than allowed, or
/// it ended without a whole answer after using the processor time it is allowed (as wait4
/// reports it). The message, in plain words for the user, names the program or the limit.
/// Nothing the reader says of itself (its exit status, a signal it raises) gives this error.
class ReaderFailure : public DbError {
public:
    using DbError::DbError;
};

/// A reading given up because a stop was requested: its reader is ended and reaped.
class ReadingAbandoned : public DbError {
public:
    using DbError::DbError;
};

/// Reads a file in the reading program: `input`, a descriptor of the file's `fileSize`
/// bytes, is its standard input (read by position, from the start), the snapshot stream
/// (SnapshotStream.h) its standard output, checked as untrusted input as it arrives
/// (against the request's budget), and what arrives is handed to `sink` (which may throw
/// DbError to stop the reading). `path` names the file in messages. The time limit,
/// `timeLimitMs`, counts the time this program waits for the reader's answer (time it was
/// not waiting, stopped or busy elsewhere, does not count) and the processor time this
/// thread spends on the answer; the reader is allowed a second more of processor time,
/// and the kernel stops it at twice that. Throws ReaderFailure as said there;
/// ReadingAbandoned within about 100 ms of a stop requested through `stop`; DbError naming
/// the file for anything else that keeps a whole, sound answer from arriving (a reader that
/// dies, ends with a status other than 0, or sends a stream that is unsound or not whole),
/// with the reading's own message when it reported a failed read, or the sink's when it
/// refused what arrived.
void readInReaderProcess(int input, qint64 fileSize, const QString& path,
                         const ReadRequest& request, int timeLimitMs, SnapshotSink& sink,
                         std::stop_token stop = {});

class ReaderProcess;

/// A reading process started ahead of need: it reads while this program does other work,
/// and its answer is taken later.
class ReaderRun {
public:
    /// Starts the reading program as readInReaderProcess does; throws ReaderFailure when it
    /// can't be started.
    static std::unique_ptr<ReaderRun> start(int input, qint64 fileSize, const QString& path,
                                            const ReadRequest& request, int timeLimitMs);
    /// Ends and reaps a reader whose answer was never taken.
    ~ReaderRun();
    ReaderRun(const ReaderRun&) = delete;
    ReaderRun& operator=(const ReaderRun&) = delete;

    /// Takes the answer, once, as readInReaderProcess does. Whatever way it leaves, the
    /// pipe is closed and the reader reaped.
    void receive(SnapshotSink& sink, std::stop_token stop = {});

private:
    ReaderRun(QString path, QString program, qint64 fileSize, std::shared_ptr<StreamBudget> budget,
              std::unique_ptr<ReaderProcess> process, int timeLimitMs);

    QString m_path;
    QString m_program;
    qint64 m_fileSize;
    std::shared_ptr<StreamBudget> m_budget;
    std::unique_ptr<ReaderProcess> m_process; ///< none once the answer is taken
    int m_timeLimitMs;
};

/// The open file's tables (all when `tables` is empty) read as above into a snapshot.
JetSnapshot readInReaderProcess(QFile& file, const QStringList& tables, int timeLimitMs);

} // namespace qrx
