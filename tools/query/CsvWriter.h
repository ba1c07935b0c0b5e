#pragma once

#include "forecast/Database.h"

#include <QString>

namespace qrxquery {

/// One field as RFC 4180 wants it: quoted (with inner quotes doubled) when it holds a
/// comma, a quote or a line break, as it stands otherwise.
QString csvField(const QString& text);

/// A value as a CSV field: Null empty, dates ISO 8601, doubles shortest round-trip,
/// currency with four decimals.
QString csvValue(const qrx::Value& value);

/// The header line and one line per row, each ended by "\n".
QString toCsv(const qrx::ResultData& data);

} // namespace qrxquery
