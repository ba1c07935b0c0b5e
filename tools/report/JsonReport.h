#pragma once

// The report as one JSON object, for scripts: {"instruments": [...]}, one object per
// instrument in the order given. The fields are documented in qrx-report --help and in
// the README.

#include "SignalReport.h"

#include <QString>
#include <optional>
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

} // namespace qrxreport
