#pragma once

#include "forecast/Database.h"

#include <QByteArray>
#include <QString>

namespace qrxquery {

/// One field as RFC 4180 wants it: quoted (with inner quotes doubled) when it holds a
/// comma, a quote or a line break, as it stands otherwise.
QString csvField(const QString& text);

/// A value as a CSV field: Null empty, dates ISO 8601, doubles and Singles in their
/// shortest round-trip form, currency with four decimals.
QString csvValue(const qrx::Value& value);

/// The header line and one line per row, each ended by "\n", in UTF-8.
QByteArray toCsv(const qrx::RowSource& rows);

} // namespace qrxquery
