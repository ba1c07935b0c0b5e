#pragma once

// Small Jet files for the database tests, written with the project's Jet writer.

#include "core/Value.h"
#include "tools/jetwriter/JetWriter.h"

#include <QString>
#include <QStringList>
#include <ostream>

namespace qrxtest {

QString realFile(const char* name); ///< one of the real Access 97 files

/// A forecast-shaped content: stat, advice, IDname (index "IDIDX" on id) and Version.
/// stat: instrument 1 has 8 rows written out of date order, two sharing a date (told
/// apart by Close 101 then 102 in file order), the newest at 2024-03-08 14:30; instrument 2
/// has 3 rows. advice: 3 lines for id 1 written out of sortnr order. IDname: ids 2 and 1.
jetw::DatabaseContent forecastContent();

/// Writes content to path; fails the test when the writer refuses it.
void writeFile(const QString& path, const jetw::DatabaseContent& content);

} // namespace qrxtest

// Readable failure messages for the Qt and Value types the tests compare.
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QStringList& list, std::ostream* os);
namespace qrx {
void PrintTo(const Value& v, std::ostream* os);
}
