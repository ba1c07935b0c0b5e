#pragma once

#include "forecast/Database.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace qrxquery {

/// One field as RFC 4180 wants it: quoted (with inner quotes doubled) when it holds a
/// comma, a quote or a line break, as it stands otherwise.
QString csvField(const QString& text);

/// A value as a CSV field: Null empty, dates ISO 8601, doubles and Singles in their
/// shortest round-trip form, currency with four decimals.
QString csvValue(const qrx::Value& value);

/// Writes a query's rows as CSV in UTF-8 as they come: the header line, then one line per
/// row, each ended by "\n". The text goes to `out` in chunks; out returns false when it
/// could not write, and the writer then stops writing.
class CsvWriter : public qrx::ResultSink {
public:
    using Output = std::function<bool(const QByteArray&)>;
    explicit CsvWriter(Output out) : m_out(std::move(out)) {}

    void begin(const QStringList& columnNames, const std::vector<qrx::Value::Kind>&) override;
    void addRow(const std::vector<qrx::Value>& row) override;
    /// Writes what is left; false when any write failed.
    bool finish();

private:
    void appendField(const QString& field);
    void endLine();

    Output m_out;
    QByteArray m_buffer;
    bool m_ok = true;
    bool m_lineStart = true;
};

} // namespace qrxquery
