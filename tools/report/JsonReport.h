#pragma once

// The report as one JSON object, for scripts: {"instruments": [...]}, one object per
// instrument in the order given. The fields are documented in qrx-report --help and in
// the README.

#include "SignalReport.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace qrxreport {

/// The JSON text, one instrument object per line, ending in a line break. Numbers are
/// JSON numbers, missing values null; keys stay in the documented order.
QString jsonText(const std::vector<InstrumentReport>& reports);
/// The same with each instrument's track record (recordJson) as its last member,
/// "track_record"; `records` stand in the order of `reports`.
QString jsonText(const std::vector<InstrumentReport>& reports, const std::vector<QString>& records);

/// A JSON string literal: quotes, backslashes and control characters escaped.
QString jsonString(const QString& text);

/// A number in the shortest form that reads back to the same double, or null when it is
/// missing or not finite.
QString jsonNumber(std::optional<double> number);

/// A figure worked out from stored numbers, to twelve significant digits, or null when it
/// is missing or not finite. Differences of stored numbers carry binary noise (30.11 - 25.71
/// is 4.400000000000006); twelve digits drop it and keep every digit a net profit is
/// written with.
QString jsonFigure(std::optional<double> figure);

/// true or false.
QString jsonBool(bool value);

/// null.
QString jsonNull();

/// A key and its value, already JSON text.
using JsonMember = std::pair<const char*, QString>;

/// {"key": value, ...}, the members in the order given.
QString jsonObject(const std::vector<JsonMember>& members);

/// [item, ...], the items already JSON text.
QString jsonArray(const QStringList& items);

/// {"key": [...]} with one of `objects` per line, ending in a line break: a script can read
/// it whole or line by line.
QString jsonLines(const char* key, const QStringList& objects);

} // namespace qrxreport
