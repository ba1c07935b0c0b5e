#pragma once

#include "forecast/JetSnapshot.h"

#include <QString>

namespace qrx {

/// The file that a path names, found without regard to the case of its file name when
/// the exact name does not exist (the program names one file `QRX.ntw` in one place and
/// `qrx.ntw` in another). Returns the path unchanged when nothing matches.
QString resolveJetPath(const QString& path);

/// Reads a whole Jet file (Jet 3 or Jet 4) into memory through libmdb: every user table
/// with its columns, real indexes and rows, values exactly as stored. The file is only
/// read. Throws DbError naming the file (and the table, where one is involved) when the
/// file is missing, a folder, unreadable, not a Jet database, truncated or damaged.
JetSnapshot readJetSnapshot(const QString& path);

class SnapshotSink;
/// As readJetSnapshot, handing the tables and rows to `sink` as they are read.
void readJetFile(const QString& path, SnapshotSink& sink);

} // namespace qrx
