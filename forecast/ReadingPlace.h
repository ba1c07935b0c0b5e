#pragma once

// Where a forecast file's bytes are parsed: in the reading process (IsolatedReader.h) by
// default, or in this process, and how long a reading may take.

#include "forecast/FileImage.h"
#include "forecast/JetSnapshot.h"
#include "forecast/ReadRequest.h"
#include "forecast/SnapshotStream.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <stop_token>

namespace qrx {

class ReaderRun;

/// Where libmdb reads a forecast file. libmdb is C code that trusts the file: a damaged
/// file can make it read out of bounds or loop. In a reading process of its own such a
/// fault ends that process, not the program, and the file counts as damaged.
enum class JetReadMode {
    ChildProcess, ///< the default: libmdb runs in qrx-reader, started with a time limit
    InProcess     ///< libmdb runs here; for the fuzz target, which must see its faults
};

void setJetReadMode(JetReadMode mode);
JetReadMode jetReadMode();

/// Time a reading of a file of `fileSize` bytes may take (readInReaderProcess): far beyond
/// a sound file's need (about 0.1 s for 8 MB), so only a loop inside libmdb or a crafted
/// answer reaches it; larger files get longer.
int readTimeLimitMs(qint64 fileSize);
/// Gives every reading `ms` instead, for tests of the limits; 0 gives back the default.
void setReadTimeLimitMs(int ms);

/// Reads a whole Jet file (Jet 3 or Jet 4) into memory through libmdb: every user table
/// (or only those named in `tables`, in any case) with its columns, real indexes and rows,
/// values exactly as stored. The file is only read, by default in a reading process.
/// Throws DbError naming the file (and the table, where one is involved) when the file is
/// missing, a folder, unreadable, larger than kLargestJetFileBytes (JetReader.h), not a Jet
/// database, truncated or damaged.
JetSnapshot readJetSnapshot(const QString& path, const QStringList& tables = {});
/// As readJetSnapshot, handing the tables and rows to `sink` as they are read.
void readJetFile(const QString& path, SnapshotSink& sink, const QStringList& tables = {});

/// Reads from the held bytes what the request asks, where readJetFile would read. A stop
/// requested through `stop` abandons a reading in the reading process (ReadingAbandoned).
void readJetImage(const FileImage& image, const ReadRequest& request, SnapshotSink& sink,
                  std::stop_token stop = {});

/// A read of held bytes started ahead of need: the reading process reads while this
/// program does other work. Whatever goes wrong, starting included, is thrown by finish().
class StartedRead {
public:
    StartedRead(std::shared_ptr<const FileImage> image, ReadRequest request);
    ~StartedRead();
    StartedRead(const StartedRead&) = delete;
    StartedRead& operator=(const StartedRead&) = delete;

    /// Hands the sink what the read gives, once; throws DbError as readJetImage does.
    void finish(SnapshotSink& sink);

private:
    std::shared_ptr<const FileImage> m_image;
    ReadRequest m_request;
    std::unique_ptr<ReaderRun> m_run; ///< none when reading in this process
    std::exception_ptr m_startFailure;
    bool m_finished = false;
};

} // namespace qrx
