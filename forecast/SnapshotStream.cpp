#include "forecast/SnapshotStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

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

/// What reading builds, as the budget counts it. A row of n cells takes three 8-byte slots
/// a cell (a block of rows doubles as rows arrive, the old block held while it is copied),
/// and a byte for its Null bit with the same room; a table and each of its columns and
/// indexes take their bookkeeping in the store, in the reader's own checks and, for a
/// table only described, in the database.
constexpr std::uint64_t kCellBytes = 25;
constexpr std::uint64_t kRowBytes = 64; // the row in transit, with its vector of values
constexpr std::uint64_t kTableBytes = 4096;
constexpr std::uint64_t kColumnBytes = 512;
constexpr std::uint64_t kGreatestBytes = 256; // a greatest value kept, with its names
/// A text held as UTF-16 and as UTF-8 (at most 3 bytes a code unit), with the headers,
/// the store's lists and lookup of its distinct texts and the reader's own.
std::uint64_t textBytes(std::uint64_t length) {
    return length * 5 + 384;
}
/// An 'X' message's code units read at most; the rest is skipped as it arrives.
constexpr std::size_t kSkipChunk = 1 << 16;

[[noreturn]] void broken(const char* why) {
    // The reason ends up after "its snapshot is unsound:" in the final error, so it is worded to
    // follow on from that.
    throw SnapshotStreamBroken{QString::fromLatin1(why)};
}

/// Names are looked up as Jet compares them, without regard to case.
QString nameKey(const QString& name) {
    return name.toCaseFolded();
}

} // namespace

SnapshotStreamReader::SnapshotStreamReader(Refill refill, std::int64_t fileSize,
                                           std::shared_ptr<StreamBudget> budget)
    : m_refill(std::move(refill)),
      m_countLimit(std::uint32_t(std::clamp<std::int64_t>(fileSize, 0, UINT32_MAX))),
      m_budget(budget ? std::move(budget) : std::make_shared<StreamBudget>(fileSize)) {}

void SnapshotStreamReader::readInto(SnapshotSink& sink) {
    for (const char expected : kMagic)
        if (get<char>() != expected)
            broken("it does not begin as a snapshot");
    constexpr std::size_t kNone = SIZE_MAX;
    std::size_t open = kNone; // the place of the table whose rows come now
    for (;;) {
        const char tag = get<char>();
        if (tag != kError && tag != kDone) // the two that end the stream cost nothing more
            countRecord();
        switch (tag) {
        case kVersion: {
            const auto version = get<std::uint8_t>();
            if (version != 3 && version != 4)
                broken("it names no Jet version");
            sink.setJetVersion(version);
            break;
        }
        case kTable: {
            if (open != kNone)
                broken("a table begins inside another");
            const JetSnapshot::Table header = getHeader();
            open = m_seen.size() - 1;
            m_seen[open].texts.resize(header.columns.size());
            sink.beginTable(header);
            break;
        }
        case kRow:
            if (open == kNone)
                broken("a row stands outside a table");
            readRow(m_seen[open], sink);
            break;
        case kDescribed:
            if (open != kNone)
                broken("a table is described inside another");
            sink.describeTable(getHeader());
            break;
        case kGreatest:
            if (open != kNone)
                broken("a greatest value stands inside a table");
            readGreatest(sink);
            break;
        case kTableEnd:
            if (open == kNone)
                broken("a table ends that did not begin");
            m_seen[open].texts = {};
            open = kNone;
            sink.endTable();
            break;
        case kError:
            throw SnapshotReadingFailed{getMessage()};
        case kDone:
            if (open != kNone)
                broken("it ends inside a table");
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
    spend(kTableBytes + std::uint64_t(columns) * kColumnBytes);
    header.columns.resize(columns);
    for (auto& column : header.columns) {
        column.name = getText(kMaxStreamTextLength);
        const auto kind = get<std::uint8_t>();
        if (kind > static_cast<std::uint8_t>(Value::Kind::Single))
            broken("a column has no known type");
        column.kind = static_cast<Value::Kind>(kind);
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
        spend(std::uint64_t(keys) * kColumnBytes);
        for (std::uint32_t k = 0; k < keys; ++k)
            index.columns << getText(kMaxStreamTextLength);
    }
    SeenTable seen{header.name, header.columns, {}, {}};
    seen.columnPlaces.reserve(qsizetype(header.columns.size()));
    for (std::size_t c = 0; c < header.columns.size(); ++c)
        if (!seen.columnPlaces.contains(nameKey(header.columns[c].name)))
            seen.columnPlaces.insert(nameKey(header.columns[c].name), c);
    checkHeader(header, seen);
    m_seenPlaces.insert(nameKey(header.name), m_seen.size());
    m_seen.push_back(std::move(seen));
    return header;
}

void SnapshotStreamReader::checkHeader(const JetSnapshot::Table& header,
                                       const SeenTable& seen) const {
    if (header.name.isEmpty() || header.columns.empty())
        broken("a table has no name or no column");
    if (m_seenPlaces.contains(nameKey(header.name)))
        broken("two tables share a name");
    if (std::size_t(seen.columnPlaces.size()) != header.columns.size())
        broken("two columns of a table share a name");
    for (const auto& index : header.indexes) {
        if (index.columns.isEmpty())
            broken("an index has no key column");
        for (const QString& key : index.columns)
            if (!seen.columnPlaces.contains(nameKey(key)))
                broken("an index names a column its table lacks");
    }
}

const SnapshotStreamReader::SeenTable& SnapshotStreamReader::seenTable(const QString& name) const {
    const auto found = m_seenPlaces.constFind(nameKey(name));
    if (found == m_seenPlaces.constEnd())
        broken("a greatest value names a table it does not hold");
    return m_seen[found.value()];
}

void SnapshotStreamReader::readGreatest(SnapshotSink& sink) {
    spend(kGreatestBytes);
    const SeenTable& table = seenTable(getText(kMaxStreamTextLength));
    const QString column = getText(kMaxStreamTextLength);
    const auto found = table.columnPlaces.constFind(nameKey(column));
    if (found == table.columnPlaces.constEnd())
        broken("a greatest value names a column its table lacks");
    // The reader is asked for one greatest value a column at most; a second would only
    // grow the database's list.
    const QString key = nameKey(table.name) + QChar(0) + nameKey(column);
    if (m_greatestSeen.contains(key))
        broken("two greatest values name one column");
    m_greatestSeen.insert(key);
    sink.greatestValue(table.name, column, getValueOf(table.columns[found.value()].kind));
}

void SnapshotStreamReader::readRow(SeenTable& table, SnapshotSink& sink) {
    spend(kRowBytes + table.columns.size() * kCellBytes);
    std::vector<Value> row;
    row.reserve(table.columns.size());
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        row.push_back(getValueOf(table.columns[c].kind));
        if (row.back().kind() != Value::Kind::Text)
            continue;
        // Each text was paid for before it was read; one its column holds already costs
        // the store nothing more.
        QString text = row.back().toText();
        const auto length = std::uint64_t(text.size());
        if (!table.texts[c].contains(text))
            table.texts[c].insert(std::move(text));
        else
            m_budget->refund(textBytes(length));
    }
    sink.addRow(std::move(row));
}

Value SnapshotStreamReader::getValueOf(Value::Kind kind) {
    const auto tag = get<std::uint8_t>();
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
    case Value::Kind::Text:
        return Value::text(getText(kMaxStreamTextLength));
    }
    broken("a value has no known type");
}

QString SnapshotStreamReader::getText(std::uint32_t limit) {
    const std::size_t n = getCount(limit);
    spend(textBytes(n)); // before its bytes are gathered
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
    // The reader's own words, not the file's: bounded by the fixed limit alone, and read
    // no further than the part that is shown.
    const auto length = get<std::uint32_t>();
    if (length > kMaxStreamTextLength)
        broken("a count or length is beyond what the file has room for");
    const std::size_t shown = std::min<std::size_t>(length, kMaxStreamMessageLength);
    QString message = getCodeUnits(shown);
    skip((length - shown) * sizeof(char16_t));
    for (QChar& c : message)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.isSurrogate() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return message;
}

void SnapshotStreamReader::skip(std::size_t bytes) {
    while (bytes > 0) {
        if (m_pos == m_buffer.size() && !more())
            broken("it ended early");
        const std::size_t step = std::min({bytes, m_buffer.size() - m_pos, kSkipChunk});
        m_pos += step;
        bytes -= step;
    }
}

std::uint32_t SnapshotStreamReader::getCount(std::uint32_t limit) {
    const auto n = get<std::uint32_t>();
    // Two bounds apply: the fixed one for this sort of item and the one from the file's size. In a
    // small file the second is usually the tighter.
    if (n > limit || n > m_countLimit)
        broken("a count or length is beyond what the file has room for");
    return n;
}

void SnapshotStreamReader::countRecord() {
    if (!m_budget->countRecord())
        broken("it holds more records than the file has room for");
}

void SnapshotStreamReader::spend(std::uint64_t bytes) {
    if (!m_budget->spend(bytes))
        broken("it would take more memory than a file of its size needs");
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
    // A long text gathered earlier leaves no large buffer behind it.
    if (m_buffer.capacity() > 4 * kSkipChunk && m_buffer.size() < m_buffer.capacity() / 4)
        m_buffer.shrink_to_fit();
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

bool writeToStandardOutput(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace qrx
