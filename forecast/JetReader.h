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

namespace qrx {

/// The file that a path names, found without regard to the case of its file name when
/// the exact name does not exist (the program names one file `QRX.ntw` in one place and
/// `qrx.ntw` in another). Returns the path unchanged when nothing matches.
QString resolveJetPath(const QString& path);

/// Opens the file that `file` names for reading, after the checks on its path (a missing
/// file, a folder, not a regular file); throws DbError naming it when it can't. libmdb is
/// never given a path (on a missing one it searches $MDBPATH, a loop that can hang).
void openJetFile(QFile& file);

/// The bytes of a Jet file as they are now, held so that later reads of it see them
/// whatever happens to the file. Throws DbError as openJetFile does for the path.
std::shared_ptr<const FileImage> holdJetFile(const QString& path);

/// Reads the bytes of a Jet file through libmdb in this process, after the checks that
/// libmdb does not make, and hands the sink what the request asks. Errors name the file
/// as `path`. This is what the reading process runs.
void readJetBytes(const QString& path, const QByteArray& bytes, const ReadRequest& request,
                  SnapshotSink& sink);

} // namespace qrx
