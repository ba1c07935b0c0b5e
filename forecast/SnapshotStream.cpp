#include "forecast/SnapshotStream.h"

#include <cstring>

namespace qrx {

namespace {

constexpr char kMagic[4] = {'Q', 'R', 'X', 'S'};
enum Tag : char {
    kVersion = 'V',
    kTable = 'T',
    kRow = 'R',
    kTableEnd = 'E',
    kDescribed = 'H',
    kGreatest = 'G',
    kError = 'X',
    kDone = 'Z'
};

constexpr std::size_t kFlushSize = 1 << 17;

/// The exact count of ten-thousandths, taken from the value's "-123.4567" text form
/// (a double would lose digits of large amounts).
std::int64_t currencyUnits(const Value& v) {
    const QString text = v.toText();
    std::uint64_t units = 0;
    for (const QChar c : text)
        if (c.isDigit())
            units = units * 10 + std::uint64_t(c.digitValue());
    return static_cast<std::int64_t>(text.startsWith(QLatin1Char('-')) ? 0 - units : units);
}

} // namespace

void SnapshotBuilder::beginTable(const JetSnapshot::Table& header) {
    m_snapshot.tables.push_back(header);
}

void SnapshotBuilder::addRow(std::vector<Value>&& row) {
    m_snapshot.tables.back().rows.push_back(std::move(row));
}

SnapshotStreamWriter::SnapshotStreamWriter(Flush flush) : m_flush(std::move(flush)) {
    m_buffer.reserve(kFlushSize + 4096);
    m_buffer.append(kMagic, sizeof kMagic);
}

void SnapshotStreamWriter::setJetVersion(int version) {
    put(kVersion);
    put(static_cast<std::uint8_t>(version));
}

void SnapshotStreamWriter::beginTable(const JetSnapshot::Table& header) {
    put(kTable);
    putHeader(header);
}

void SnapshotStreamWriter::describeTable(const JetSnapshot::Table& header) {
    put(kDescribed);
    putHeader(header);
}

void SnapshotStreamWriter::greatestValue(const QString& table, const QString& column,
                                         const Value& value) {
    put(kGreatest);
    putText(table);
    putText(column);
    putValue(value);
}

void SnapshotStreamWriter::putHeader(const JetSnapshot::Table& header) {
    putText(header.name);
    putSize(header.columns.size());
    for (const auto& column : header.columns) {
        putText(column.name);
        put(static_cast<std::uint8_t>(column.kind));
    }
    putSize(header.indexes.size());
    for (const auto& index : header.indexes) {
        putText(index.name);
        put(static_cast<std::uint8_t>((index.primaryKey ? 1 : 0) | (index.unique ? 2 : 0)));
        putSize(std::size_t(index.columns.size()));
        for (const QString& column : index.columns)
            putText(column);
    }
}

void SnapshotStreamWriter::addRow(const std::vector<Value>& row) {
    put(kRow);
    for (const Value& value : row)
        putValue(value);
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void SnapshotStreamWriter::endTable() {
    put(kTableEnd);
}

void SnapshotStreamWriter::done() {
    put(kDone);
}

void SnapshotStreamWriter::error(const QString& message) {
    put(kError);
    putText(message);
}

bool SnapshotStreamWriter::flush() {
    if (m_ok && !m_buffer.empty())
        m_ok = m_flush(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return m_ok;
}

void SnapshotStreamWriter::putSize(std::size_t n) {
    put(static_cast<std::uint32_t>(n));
}

void SnapshotStreamWriter::putText(const QString& s) {
    putSize(std::size_t(s.size()));
    m_buffer.append(reinterpret_cast<const char*>(s.utf16()),
                    std::size_t(s.size()) * sizeof(char16_t));
}

void SnapshotStreamWriter::putValue(const Value& v) {
    const Value::Kind kind = v.kind();
    put(static_cast<std::uint8_t>(kind));
    switch (kind) {
    case Value::Kind::Null:
        break;
    case Value::Kind::Boolean:
        put(static_cast<std::uint8_t>(v.toInteger() != 0));
        break;
    case Value::Kind::Integer:
        put(v.toInteger());
        break;
    case Value::Kind::Double:
        put(v.toDouble());
        break;
    case Value::Kind::Single:
        put(static_cast<float>(v.toDouble()));
        break;
    case Value::Kind::DateTime:
        put(v.toJetDateTime().days);
        break;
    case Value::Kind::Currency:
        put(currencyUnits(v));
        break;
    case Value::Kind::Text:
        putText(v.toText());
        break;
    }
}

void SnapshotStreamReader::readInto(SnapshotSink& sink) {
    for (const char expected : kMagic)
        if (get<char>() != expected)
            throw SnapshotStreamBroken();
    std::size_t width = 0;
    bool inTable = false;
    for (;;) {
        switch (get<char>()) {
        case kVersion:
            sink.setJetVersion(get<std::uint8_t>());
            break;
        case kTable: {
            if (inTable)
                throw SnapshotStreamBroken();
            const JetSnapshot::Table header = getHeader();
            width = header.columns.size();
            inTable = true;
            sink.beginTable(header);
            break;
        }
        case kRow: {
            if (!inTable)
                throw SnapshotStreamBroken();
            std::vector<Value> row;
            row.reserve(width);
            for (std::size_t c = 0; c < width; ++c)
                row.push_back(getValue());
            sink.addRow(std::move(row));
            break;
        }
        case kDescribed:
            if (inTable)
                throw SnapshotStreamBroken();
            sink.describeTable(getHeader());
            break;
        case kGreatest: {
            if (inTable)
                throw SnapshotStreamBroken();
            const QString table = getText();
            const QString column = getText();
            sink.greatestValue(table, column, getValue());
            break;
        }
        case kTableEnd:
            if (!inTable)
                throw SnapshotStreamBroken();
            inTable = false;
            sink.endTable();
            break;
        case kError:
            throw SnapshotReadingFailed{getText()};
        case kDone:
            if (inTable)
                throw SnapshotStreamBroken();
            return;
        default:
            throw SnapshotStreamBroken();
        }
    }
}

bool SnapshotStreamReader::atEnd() {
    return m_pos == m_buffer.size() && !more();
}

JetSnapshot::Table SnapshotStreamReader::getHeader() {
    JetSnapshot::Table header;
    header.name = getText();
    header.columns.resize(getCount(kMaxStreamColumns));
    for (auto& column : header.columns) {
        column.name = getText();
        const auto kind = get<std::uint8_t>();
        if (kind > static_cast<std::uint8_t>(Value::Kind::Single))
            throw SnapshotStreamBroken();
        column.kind = static_cast<Value::Kind>(kind);
    }
    header.indexes.resize(getCount(kMaxStreamIndexes));
    for (auto& index : header.indexes) {
        index.name = getText();
        const auto flags = get<std::uint8_t>();
        index.primaryKey = flags & 1;
        index.unique = flags & 2;
        const std::uint32_t keys = getCount(kMaxStreamColumns);
        for (std::uint32_t k = 0; k < keys; ++k)
            index.columns << getText();
    }
    return header;
}

Value SnapshotStreamReader::getValue() {
    switch (static_cast<Value::Kind>(get<std::uint8_t>())) {
    case Value::Kind::Null:
        return Value::null();
    case Value::Kind::Boolean:
        return Value::boolean(get<std::uint8_t>() != 0);
    case Value::Kind::Integer:
        return Value::integer(get<std::int64_t>());
    case Value::Kind::Double:
        return Value::real(get<double>());
    case Value::Kind::Single:
        return Value::single(get<float>());
    case Value::Kind::DateTime:
        return Value::dateTime(JetDateTime{get<double>()});
    case Value::Kind::Currency:
        return Value::currency(Currency{get<std::int64_t>()});
    case Value::Kind::Text:
        return Value::text(getText());
    }
    throw SnapshotStreamBroken();
}

QString SnapshotStreamReader::getText() {
    const std::size_t n = getCount(kMaxStreamTextLength);
    need(n * sizeof(char16_t));
    QString s(reinterpret_cast<const QChar*>(m_buffer.data() + m_pos), qsizetype(n));
    m_pos += n * sizeof(char16_t);
    return s;
}

std::uint32_t SnapshotStreamReader::getCount(std::uint32_t limit) {
    const auto n = get<std::uint32_t>();
    if (n > limit)
        throw SnapshotStreamBroken();
    return n;
}

template <typename T> T SnapshotStreamReader::get() {
    need(sizeof(T));
    T value;
    std::memcpy(&value, m_buffer.data() + m_pos, sizeof value);
    m_pos += sizeof value;
    return value;
}

void SnapshotStreamReader::need(std::size_t n) {
    while (m_buffer.size() - m_pos < n)
        if (!more())
            throw SnapshotStreamBroken();
}

bool SnapshotStreamReader::more() {
    m_buffer.erase(0, m_pos); // keep only what is still to be read
    m_pos = 0;
    return m_refill(m_buffer);
}

DbError unreadableFileError(const QString& path, const QString& why) {
    return DbError(QStringLiteral("The database file \"%1\" is damaged: it could not be read (%2).")
                       .arg(path, why));
}

QByteArray serializeSnapshot(const JetSnapshot& snapshot) {
    QByteArray out;
    SnapshotStreamWriter writer([&out](const char* data, std::size_t size) {
        out.append(data, qsizetype(size));
        return true;
    });
    writer.setJetVersion(snapshot.jetVersion);
    for (const auto& table : snapshot.tables) {
        JetSnapshot::Table header;
        header.name = table.name;
        header.columns = table.columns;
        header.indexes = table.indexes;
        writer.beginTable(header);
        for (const auto& row : table.rows)
            writer.addRow(row);
        writer.endTable();
    }
    writer.done();
    writer.flush();
    return out;
}

JetSnapshot deserializeSnapshot(const QByteArray& bytes, const QString& path) {
    bool given = false;
    SnapshotStreamReader reader([&](std::string& buffer) {
        if (given)
            return false;
        given = true;
        buffer.append(bytes.constData(), std::size_t(bytes.size()));
        return true;
    });
    SnapshotBuilder builder(path);
    try {
        reader.readInto(builder);
        if (!reader.atEnd())
            throw SnapshotStreamBroken();
    } catch (const SnapshotStreamBroken&) {
        throw unreadableFileError(path, QStringLiteral("its snapshot is incomplete"));
    } catch (const SnapshotReadingFailed& failed) {
        throw DbError(failed.message);
    }
    return builder.take();
}

} // namespace qrx
