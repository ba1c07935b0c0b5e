/*
 * Turns query rows into UTF-8 CSV gathered in m_buffer and handed on once it reaches 64 KB, so the
 * caller must end with finish() or lose the last, part-filled block.
 */
#include "CsvWriter.h"

namespace qrxquery {

namespace {

constexpr qsizetype kChunkSize = 1 << 16;

bool needsQuotes(const QString& text) {
    for (const QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            return true;
    return false;
}

} // namespace

QString csvField(const QString& text) {
    if (!needsQuotes(text))
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString csvValue(const qrx::Value& value) {
    // Only text can hold a comma, quote or line break.
    const QString text = value.toDisplayString();
    return value.kind() == qrx::Value::Kind::Text ? csvField(text) : text;
}

void CsvWriter::begin(const QStringList& columnNames, const std::vector<qrx::Value::Kind>&) {
    for (const QString& name : columnNames)
        appendField(csvField(name));
    endLine();
}

void CsvWriter::addRow(const std::vector<qrx::Value>& row) {
    for (const qrx::Value& value : row)
        appendField(csvValue(value));
    endLine();
}

void CsvWriter::appendField(const QString& field) {
    // A flag, not the field's text, marks the first place, so an empty first field still gets its
    // comma: Null, then 5 gives ,5.
    if (!m_lineStart)
        m_buffer += ',';
    m_lineStart = false;
    m_buffer += field.toUtf8();
}

void CsvWriter::endLine() {
    m_buffer += '\n';
    m_lineStart = true;
    if (m_buffer.size() >= kChunkSize)
        finish();
}

bool CsvWriter::finish() {
    if (m_ok && !m_buffer.isEmpty())
        m_ok = m_out(m_buffer);
    // Cleared even after a failure, so later rows do not pile up in memory; m_ok stays false and
    // m_out is not called again.
    m_buffer.clear();
    return m_ok;
}

} // namespace qrxquery
