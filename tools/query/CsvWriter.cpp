#include "CsvWriter.h"

namespace qrxquery {

QString csvField(const QString& text) {
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString csvValue(const qrx::Value& value) {
    return csvField(value.toDisplayString());
}

QString toCsv(const qrx::ResultData& data) {
    QString out;
    QStringList fields;
    for (const QString& name : data.columnNames)
        fields << csvField(name);
    out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const auto& row : data.rows) {
        fields.clear();
        for (const qrx::Value& v : row)
            fields << csvValue(v);
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

} // namespace qrxquery
