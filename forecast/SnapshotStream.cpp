/*
 * Turns a snapshot of tables into a stream of tagged binary records and back, so that rows can
 * pass on piece by piece. The writer gathers records in a buffer and hands it to a flush callback;
 * the reader pulls bytes through a refill callback, checks each record and calls the sink in the
 * order of the stream. Both sides must agree on the layout, because a row carries no cell count
 * and is read by the header before it. The reader treats its input as possibly false: counts, rows
 * and memory are bounded by the file's size, and a violation ends the read with an exception. The
 * functions at the end run the same path over a byte array.
 */
#include "forecast/SnapshotStream.h"

#include "core/JetNames.h"
#include <algorithm>
#include <cstring>

namespace qrx {

namespace {

// Four separate characters with no terminating zero, so sizeof gives exactly the bytes to write
// and the reader can loop over them.
constexpr char kMagic[4] = {'Q', 'R', 'X', 'S'};
// Each record begins with one of these bytes. The values are the stream's format, so writer and
// reader have to change together.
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

// 131072 bytes. This is a threshold and not a maximum, since the buffer is tested only after a
// whole row has been added.
constexpr std::size_t kFlushSize = 1 << 17;

/// The exact count of ten-thousandths, taken from the value's "-123.4567" text form
/// (a double would lose digits of large amounts).
std::int64_t currencyUnits(const Value& v) {
    const QString text = v.toText();
    // Unsigned, so that the most negative amount, whose magnitude does not fit a signed 64-bit
    // number, still comes out right. For "-123.4567" the digits give 1234567 and the result is
    // -1234567.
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
    // Goes to the table begun last, so beginTable must have come first. SnapshotStreamReader
    // ensures this by refusing a row outside a table.
    m_snapshot.tables.back().rows.push_back(std::move(row));
}

SnapshotStreamWriter::SnapshotStreamWriter(Flush flush) : m_flush(std::move(flush)) {
    // The extra room lets a row cross the flush threshold without making the buffer grow, as long
    // as it runs over by no more than 4096 bytes.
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

// The order and widths here are mirrored by getHeader; a change to one needs the same change in
// the other.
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
        // Bit 0 marks the primary key and bit 1 a unique index, so an index that is both is
        // written as 3.
        put(static_cast<std::uint8_t>((index.primaryKey ? 1 : 0) | (index.unique ? 2 : 0)));
        putSize(std::size_t(index.columns.size()));
        for (const QString& column : index.columns)
            putText(column);
    }
}

// No cell count is written, so the row must hold exactly as many values as the table's header has
// columns, in the same order. Otherwise the reader takes the following bytes for something else.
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

// Only adds the record to the buffer; the caller must still call flush() to send it.
void SnapshotStreamWriter::done() {
    put(kDone);
}

void SnapshotStreamWriter::error(const QString& message) {
    put(kError);
    putText(message);
}

bool SnapshotStreamWriter::flush() {
    // Once the callback has failed it is not called again. The buffer is emptied all the same, so
    // later records are dropped without memory growing, and the result stays false.
    if (m_ok && !m_buffer.empty())
        m_ok = m_flush(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return m_ok;
}

void SnapshotStreamWriter::putSize(std::size_t n) {
    put(static_cast<std::uint32_t>(n));
}

void SnapshotStreamWriter::putText(const QString& s) {
    // The length counts UTF-16 code units, not bytes: "ab" is written as the number 2 and then
    // four bytes. The units go out in the machine's own byte order, which the reader takes as
    // given.
    putSize(std::size_t(s.size()));
    m_buffer.append(reinterpret_cast<const char*>(s.utf16()),
                    std::size_t(s.size()) * sizeof(char16_t));
}

void SnapshotStreamWriter::putValue(const Value& v) {
    const Value::Kind kind = v.kind();
    // The kind comes before each value although the header already gives the column's kind,
    // because any cell may be Null, and a Null has nothing after this byte.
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
        // Written in four bytes, to match the float that getValueOf reads.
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

namespace {

/// What a table's header and its row of n cells cost in the store: the cells, one Null
/// bit each, and the bookkeeping of a table and its columns.
constexpr std::uint64_t kCellBytes = 8;
constexpr std::uint64_t kRowBytes = 8; // the Null bits, rounded up
constexpr std::uint64_t kTableBytes = 1024;
constexpr std::uint64_t kColumnBytes = 256;
/// A text held as UTF-16 and as UTF-8 (at most 3 bytes a code unit), with two headers.
std::uint64_t textBytes(qsizetype length) {
    // Two bytes for UTF-16 and three for UTF-8 make five a code unit, so a text of 10 units is
    // charged 114 bytes.
    return std::uint64_t(length) * 5 + 64;
}

[[noreturn]] void broken(const char* why) {
    // The reason ends up after "its snapshot is unsound:" in the final error, so it is worded to
    // follow on from that.
    throw SnapshotStreamBroken{QString::fromLatin1(why)};
}

std::uint64_t streamBudget(std::int64_t fileSize) {
    // A negative size counts as 0, which still leaves the fixed allowance. The cap of 2 to the
    // power 40 bounds the product, which a huge size could otherwise overflow.
    const auto size = std::uint64_t(std::max<std::int64_t>(fileSize, 0));
    return std::min<std::uint64_t>(size, std::uint64_t(1) << 40) * kStreamMemoryFactor +
           kStreamMemoryAllowance;
}

} // namespace

// All limits derive from the size of the database file, not of the stream. For a file of 1000
// bytes no count or text length may exceed 1000, and no more than 1000 rows are accepted in total,
// over all tables.
SnapshotStreamReader::SnapshotStreamReader(Refill refill, std::int64_t fileSize)
    : m_refill(std::move(refill)),
      m_countLimit(std::uint32_t(std::clamp<std::int64_t>(fileSize, 0, UINT32_MAX))),
      m_budget(streamBudget(fileSize)),
      m_rowsLeft(std::uint64_t(std::max<std::int64_t>(fileSize, 0))) {}

void SnapshotStreamReader::readInto(SnapshotSink& sink) {
    for (const char expected : kMagic)
        if (get<char>() != expected)
            broken("it does not begin as a snapshot");
    const SeenTable* open = nullptr; // the table whose rows come now
    for (;;) {
        switch (get<char>()) {
        case kVersion: {
            const auto version = get<std::uint8_t>();
            if (version != 3 && version != 4)
                broken("it names no Jet version");
            sink.setJetVersion(version);
            break;
        }
        case kTable: {
            if (open)
                broken("a table begins inside another");
            const JetSnapshot::Table header = getHeader();
            // The pointer stays valid while the table is open: m_seen grows only in getHeader, and
            // both records that call it are refused until the table ends.
            open = &m_seen.back();
            sink.beginTable(header);
            break;
        }
        case kRow:
            if (!open)
                broken("a row stands outside a table");
            readRow(*open, sink);
            break;
        case kDescribed:
            if (open)
                broken("a table is described inside another");
            sink.describeTable(getHeader());
            break;
        case kGreatest: {
            if (open)
                broken("a greatest value stands inside a table");
            // The table must have appeared earlier in the stream, read or merely described,
            // because its header gives the kind the value is checked against.
            const SeenTable& table = seenTable(getText(kMaxStreamTextLength));
            const QString column = getText(kMaxStreamTextLength);
            const auto found = std::find_if(
                table.columns.begin(), table.columns.end(),
                [&](const JetSnapshot::Column& c) { return sameName(c.name, column); });
            if (found == table.columns.end())
                broken("a greatest value names a column its table lacks");
            sink.greatestValue(table.name, column, getValueOf(found->kind));
            break;
        }
        case kTableEnd:
            if (!open)
                broken("a table ends that did not begin");
            open = nullptr;
            sink.endTable();
            break;
        case kError:
            // Not damage to the stream: the writing side reported a failure of its own, and its
            // message travels in a separate exception type.
            throw SnapshotReadingFailed{getMessage()};
        case kDone:
            if (open)
                broken("it ends inside a table");
            // Bytes left in the buffer are not the only sign of trailing data, so the source is
            // asked once more and has to report its end.
            if (m_pos != m_buffer.size() || more())
                broken("something follows its end");
            return;
        default:
            broken("it holds a record of no known kind");
        }
    }
}

JetSnapshot::Table SnapshotStreamReader::getHeader() {
    JetSnapshot::Table header;
    header.name = getText(kMaxStreamTextLength);
    const std::uint32_t columns = getCount(kMaxStreamColumns);
    // Charged before the resize, so a false column count fails on the budget before memory is
    // taken for it.
    spend(kTableBytes + textBytes(header.name.size()) + std::uint64_t(columns) * kColumnBytes);
    header.columns.resize(columns);
    for (auto& column : header.columns) {
        column.name = getText(kMaxStreamTextLength);
        const auto kind = get<std::uint8_t>();
        // The byte may be cast only after this bound. A kind added after Single would be refused
        // here until the bound is moved. Null is accepted as a column's kind, and such a column
        // can then hold nothing but Nulls.
        if (kind > static_cast<std::uint8_t>(Value::Kind::Single))
            broken("a column has no known type");
        column.kind = static_cast<Value::Kind>(kind);
        spend(textBytes(column.name.size()));
    }
    const std::uint32_t indexes = getCount(kMaxStreamIndexes);
    spend(std::uint64_t(indexes) * kColumnBytes);
    header.indexes.resize(indexes);
    for (auto& index : header.indexes) {
        index.name = getText(kMaxStreamTextLength);
        const auto flags = get<std::uint8_t>();
        index.primaryKey = flags & 1;
        index.unique = flags & 2;
        const std::uint32_t keys = getCount(kMaxStreamColumns);
        spend(textBytes(index.name.size()) + std::uint64_t(keys) * kColumnBytes);
        for (std::uint32_t k = 0; k < keys; ++k) {
            index.columns << getText(kMaxStreamTextLength);
            spend(textBytes(index.columns.back().size()));
        }
    }
    // Checked before the table joins m_seen, or it would be found there as its own duplicate.
    checkHeader(header);
    m_seen.push_back({header.name, header.columns});
    return header;
}

void SnapshotStreamReader::checkHeader(const JetSnapshot::Table& header) const {
    if (header.name.isEmpty() || header.columns.empty())
        broken("a table has no name or no column");
    for (const SeenTable& seen : m_seen)
        if (sameName(seen.name, header.name))
            broken("two tables share a name");
    // Looks only at the first `before` columns. Passing a column's own position finds an earlier
    // one of the same name without matching the column itself; passing the full count searches
    // them all for an index key.
    const auto hasColumn = [&](const QString& name, std::size_t before) {
        for (std::size_t c = 0; c < before; ++c)
            if (sameName(header.columns[c].name, name))
                return true;
        return false;
    };
    for (std::size_t c = 0; c < header.columns.size(); ++c)
        if (hasColumn(header.columns[c].name, c))
            broken("two columns of a table share a name");
    for (const auto& index : header.indexes) {
        if (index.columns.isEmpty())
            broken("an index has no key column");
        for (const QString& key : index.columns)
            if (!hasColumn(key, header.columns.size()))
                broken("an index names a column its table lacks");
    }
}

const SnapshotStreamReader::SeenTable& SnapshotStreamReader::seenTable(const QString& name) const {
    for (const SeenTable& seen : m_seen)
        if (sameName(seen.name, name))
            return seen;
    broken("a greatest value names a table it does not hold");
}

void SnapshotStreamReader::readRow(const SeenTable& table, SnapshotSink& sink) {
    // The limit is shared by all tables and does not start again with each one.
    if (m_rowsLeft == 0)
        broken("it holds more rows than the file has room for");
    --m_rowsLeft;
    // The budget is charged before the vector reserves its memory.
    spend(kRowBytes + table.columns.size() * kCellBytes);
    std::vector<Value> row;
    row.reserve(table.columns.size());
    for (const auto& column : table.columns)
        row.push_back(getValueOf(column.kind));
    sink.addRow(std::move(row));
}

Value SnapshotStreamReader::getValueOf(Value::Kind kind) {
    const auto tag = get<std::uint8_t>();
    // An Integer column accepts an Integer or a Null and nothing else, so a sink can rely on the
    // kind its header announced.
    if (tag != std::uint8_t(Value::Kind::Null) && tag != std::uint8_t(kind))
        broken("a value is not of its column's type");
    switch (static_cast<Value::Kind>(tag)) {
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
    case Value::Kind::Text: {
        QString text = getText(kMaxStreamTextLength);
        // The cell's fixed cost was charged in readRow; this adds the cost of the text itself.
        spend(textBytes(text.size()));
        return Value::text(text);
    }
    }
    broken("a value has no known type");
}

QString SnapshotStreamReader::getText(std::uint32_t limit) {
    const std::size_t n = getCount(limit);
    return getCodeUnits(n);
}

QString SnapshotStreamReader::getCodeUnits(std::size_t n) {
    // Must come before the buffer's address is taken, because a refill erases the bytes already
    // read, resets m_pos and may move the buffer. The QString then makes its own copy, so later
    // refills do not disturb it.
    need(n * sizeof(char16_t));
    QString s(reinterpret_cast<const QChar*>(m_buffer.data() + m_pos), qsizetype(n));
    m_pos += n * sizeof(char16_t);
    return s;
}

QString SnapshotStreamReader::getMessage() {
    // The reader's own words, not the file's: bounded by the fixed limit alone.
    const auto length = get<std::uint32_t>();
    if (length > kMaxStreamTextLength)
        broken("a count or length is beyond what the file has room for");
    // Cut first, then cleaned. Line breaks and other control characters become spaces, which keeps
    // the message on one line. Surrogates are replaced too, so a cut through the middle of a pair
    // leaves no half character, and a character outside the basic plane turns into two spaces.
    QString message = getCodeUnits(length).left(kMaxStreamMessageLength);
    for (QChar& c : message)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.isSurrogate() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return message;
}

std::uint32_t SnapshotStreamReader::getCount(std::uint32_t limit) {
    const auto n = get<std::uint32_t>();
    // Two bounds apply: the fixed one for this sort of item and the one from the file's size. In a
    // small file the second is usually the tighter.
    if (n > limit || n > m_countLimit)
        broken("a count or length is beyond what the file has room for");
    return n;
}

void SnapshotStreamReader::spend(std::uint64_t bytes) {
    // Compared before subtracting, because the unsigned budget would wrap round to a huge number
    // instead of going below zero.
    if (bytes > m_budget)
        broken("it would take more memory than a file of its size needs");
    m_budget -= bytes;
}

template <typename T> T SnapshotStreamReader::get() {
    need(sizeof(T));
    T value;
    // Copied byte by byte because the position follows texts and single bytes and need not be
    // aligned for T.
    std::memcpy(&value, m_buffer.data() + m_pos, sizeof value);
    m_pos += sizeof value;
    return value;
}

void SnapshotStreamReader::need(std::size_t n) {
    // A loop, since one refill may bring fewer bytes than are wanted. The refill callback must
    // return false at the end of its data, or this would not stop.
    while (m_buffer.size() - m_pos < n)
        if (!more())
            broken("it ended early");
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
        // The header is put together without the rows, so that they are not copied just to write
        // the table's description.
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
    // Needed even for large snapshots: whatever came after the last full buffer, the end record
    // included, is still waiting in the writer.
    writer.flush();
    return out;
}

void readSnapshotStream(const QByteArray& bytes, const QString& path, std::int64_t fileSize,
                        SnapshotSink& sink) {
    bool given = false;
    SnapshotStreamReader reader(
        [&](std::string& buffer) {
            // The whole array is handed over on the first call, and the second reports the end,
            // which the reader needs to see after the end record.
            if (given)
                return false;
            given = true;
            buffer.append(bytes.constData(), std::size_t(bytes.size()));
            return true;
        },
        fileSize);
    try {
        reader.readInto(sink);
    } catch (const SnapshotStreamBroken& broken) {
        // An unsound stream is reported as damage to the file at `path`, while a failure reported
        // by the writing side is passed on below in its own words.
        throw unreadableFileError(path,
                                  QStringLiteral("its snapshot is unsound: %1").arg(broken.why));
    } catch (const SnapshotReadingFailed& failed) {
        throw DbError(failed.message);
    }
}

JetSnapshot deserializeSnapshot(const QByteArray& bytes, const QString& path,
                                std::int64_t fileSize) {
    SnapshotBuilder builder(path);
    readSnapshotStream(bytes, path, fileSize, builder);
    // Reached only when the stream was read to its end record; on an exception no partly filled
    // snapshot is returned.
    return builder.take();
}

} // namespace qrx
