#include "CsvWriter.h"

namespace qrxquery {

namespace {

void appendLine(QByteArray& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += fields[i].toUtf8();
    }
    out += '\n';
}

} // namespace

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

QByteArray toCsv(const qrx::RowSource& rows) {
    QByteArray out;
    const int columns = rows.columnCount();
    QStringList fields;
    for (int c = 0; c < columns; ++c)
        fields << csvField(rows.columnName(c));
    appendLine(out, fields);
    const int count = rows.rowCount();
    for (int r = 0; r < count; ++r) {
        fields.clear();
        for (int c = 0; c < columns; ++c)
            fields << csvValue(rows.value(r, c));
        appendLine(out, fields);
    }
    return out;
}

} // namespace qrxquery
