#pragma once

#include "forecast/FileImage.h"
#include "forecast/JetSnapshot.h"
#include "forecast/ReadRequest.h"
#include "forecast/SnapshotStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>

namespace qrx {

/// Reads a whole Jet file (Jet 3 or Jet 4) into memory through libmdb: every user table
/// (or only those named in `tables`, in any case) with its columns, real indexes and rows,
/// values exactly as stored. The file is only read, by default in a reading process
/// (IsolatedReader.h). Throws DbError naming the file (and the table, where one is
/// involved) when the file is missing, a folder, unreadable, larger than
/// kLargestJetFileBytes, not a Jet database, truncated or damaged.
JetSnapshot readJetSnapshot(const QString& path, const QStringList& tables = {});
/// As readJetSnapshot, handing the tables and rows to `sink` as they are read.
void readJetFile(const QString& path, SnapshotSink& sink, const QStringList& tables = {});

/// The largest file taken for a forecast file: 256 MiB. A forecast file of 24 instruments
/// is a few MB (the large demo file, ten years, 8.6 MB), so this leaves room for decades of
/// history with far more columns; and what is made of a file is a multiple of its size
/// (its copy, the reading's store, SnapshotStream.h, and for a moment the file it replaces),
/// which at this size stays within the memory of an ordinary desktop computer. A larger
/// file is refused before any of it is copied or read.
inline constexpr qint64 kLargestJetFileBytes = qint64(256) << 20;

/// The bytes of a Jet file as they are now, held so that later reads of it see them
/// whatever happens to the file. The file itself is looked at before anything is copied:
/// its size (at most kLargestJetFileBytes) and its Jet header. Throws DbError as
/// readJetFile does for the path, naming the size and the limit of a file too large; and
/// once `stop` is requested (FileImage::hold).
std::shared_ptr<const FileImage> holdJetFile(const QString& path, std::stop_token stop = {});
/// Reads from the held bytes what the request asks, where readJetFile would read.
void readJetImage(const FileImage& image, const ReadRequest& request, SnapshotSink& sink);

class ReaderRun;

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

/// Reads the bytes of a Jet file through libmdb in this process, after the checks that
/// libmdb does not make, and hands the sink what the request asks. Errors name the file
/// as `path`. This is what the reading process runs.
void readJetBytes(const QString& path, const QByteArray& bytes, const ReadRequest& request,
                  SnapshotSink& sink);

} // namespace qrx
