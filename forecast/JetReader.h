#pragma once

#include "forecast/FileImage.h"
#include "forecast/JetSnapshot.h"
#include "forecast/ReadRequest.h"
#include "forecast/SnapshotStream.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stop_token>

namespace qrx {

/// Opens the file that `file` names for reading, after the checks on its path (a missing
/// file, a folder, not a regular file) and a look at the file itself (its size, at most
/// kLargestJetFileBytes, and its Jet header); throws DbError naming it when it can't, the
/// size and the limit of a file too large. libmdb is never given a path (on a missing one
/// it searches $MDBPATH, a loop that can hang).
void openJetFile(QFile& file);
/// The whole of a file that openJetFile opened; throws DbError naming it when it can't be
/// read.
QByteArray readOpenedJetFile(QFile& file);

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
/// openJetFile does for the path, naming the size and the limit of a file too large; and
/// once `stop` is requested (FileImage::hold).
std::shared_ptr<const FileImage> holdJetFile(const QString& path, std::stop_token stop = {});

/// Reads the bytes of a Jet file through libmdb in this process, after the checks that
/// libmdb does not make, and hands the sink what the request asks. Errors name the file
/// as `path`. This is what the reading process runs.
void readJetBytes(const QString& path, const QByteArray& bytes, const ReadRequest& request,
                  SnapshotSink& sink);

} // namespace qrx
