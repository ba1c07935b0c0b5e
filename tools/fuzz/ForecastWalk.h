#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace qrx {
class ForecastSession;
}

namespace qrxfuzz {

/// Takes an open forecast session the way the program takes it without windows: the
/// version and date checks, then for every instrument, in a market session as its window
/// holds one, the names seek, the statistics and advice queries (every advice row read),
/// the net-profit chart (which takes the row count), the signal panel with its stop levels
/// against a text view, and the statistic chart's column query, both charts against a
/// recording chart. A DbError from one instrument's queries is caught and the next goes
/// on, as the windows do; a DbError of the version and date checks leaves.
/// Anything else that escapes, or any crash, is a fault.
void walkForecastSession(const std::shared_ptr<const qrx::ForecastSession>& session);

/// Opens a forecast file as the start-up does (the session's four tables and the names
/// index), then walks it as above.
void walkForecastFile(const QString& path);

/// Builds the database from a snapshot stream as the program builds it from its reading
/// process's answer (Database::openStream), opens the session on it and walks it as above.
/// The stream counts as coming from a file of its own size (see the definition).
void walkSnapshotStream(const QString& path, const QByteArray& stream);

} // namespace qrxfuzz
