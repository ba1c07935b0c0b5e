#pragma once

#include <QJsonObject>
#include <QString>

/// Reads a Jet file with the independent npm reader mdb-reader through tests/js/dump.js.
/// Returns the parsed {"tables": [...]} object; throws std::runtime_error with node's
/// own message when the script fails.
QJsonObject dumpWithMdbReader(const QString& file);

/// The table of that name in a dump, or an empty object.
QJsonObject dumpedTable(const QJsonObject& dump, const QString& name);
