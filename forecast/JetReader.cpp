#include "forecast/JetReader.h"

#include "core/DbError.h"
#include "core/JetNames.h"
#include "core/KeyOrder.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

// mdbtools 1.0.0 includes glib inside its extern "C" block, which breaks C++ templates in
// glib's headers unless glib has been included first.
#include <glib.h>
#include <mdbtools.h>

namespace qrx {

namespace {

constexpr int Jet3PageSize = 2048;
constexpr int Jet4PageSize = 4096;
constexpr int RowOffsetMask = 0x1fff; // low bits of a row-offset entry: the offset
constexpr int RowDeletedFlag = 0x4000;
constexpr int RowLookupFlag = 0x8000;
constexpr int PageDataType = 0x01;
constexpr int JetVersionOffset = 0x14; // the byte after the header's text: 0 for Jet 3
constexpr int JetHeadSize = JetVersionOffset + 1;

struct MdbClose {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct MdbFreeTable {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbClose>;
using TablePtr = std::unique_ptr<MdbTableDef, MdbFreeTable>;

struct GFreeString {
    void operator()(char* s) const { g_free(s); }
};
QString takeGString(char* s) {
    std::unique_ptr<char, GFreeString> owner(s);
    return s ? QString::fromUtf8(s) : QString();
}

[[noreturn]] void fail(const QString& path, const QString& what) {
    throw DbError(QStringLiteral("The database file %1 %2").arg(quoted(path), what));
}

[[noreturn]] void damaged(const QString& path, const QString& table, const QString& what) {
    if (table.isEmpty())
        fail(path, QStringLiteral("is damaged: %1.").arg(what));
    fail(path, QStringLiteral("is damaged: table %1: %2.").arg(quoted(table), what));
}

/// The checks on the path that come before opening it. libmdb is never given a path (on
/// a missing one it searches $MDBPATH, a loop that can hang).
void checkFileEntry(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        fail(path, QStringLiteral("does not exist."));
    if (info.isDir())
        fail(path, QStringLiteral("is a folder, not a file."));
    if (!info.isFile())
        fail(path, QStringLiteral("is not a regular file."));
}

/// The checks that libmdb does not make itself (it accepts a zero-filled file), on a file's
/// size and its first bytes (`head`, at least JetHeadSize of them when the file has as
/// many), whether they are read from the file itself or from a copy; gives the page size.
int checkJetHeader(const QString& path, qint64 size, QByteArrayView head) {
    if (size == 0)
        fail(path, QStringLiteral("is empty, not a Jet database."));
    if (size < Jet3PageSize)
        fail(path, QStringLiteral("is not a Jet database: it is shorter than one %1-byte page.")
                       .arg(Jet3PageSize));

    static const char magic[4] = {0x00, 0x01, 0x00, 0x00};
    const bool jetHeader = head.size() >= JetHeadSize && std::memcmp(head.data(), magic, 4) == 0 &&
                           (std::memcmp(head.data() + 4, "Standard Jet DB", 16) == 0 ||
                            std::memcmp(head.data() + 4, "Standard ACE DB", 16) == 0);
    if (!jetHeader)
        fail(path, QStringLiteral(
                       "is not a Jet database: its header does not read \"Standard Jet DB\"."));

    const unsigned char version = static_cast<unsigned char>(head.at(JetVersionOffset));
    const int pageSize = version == MDB_VER_JET3 ? Jet3PageSize : Jet4PageSize;
    if (size % pageSize != 0)
        fail(path, QStringLiteral("is truncated: its size of %1 bytes is not a whole number of "
                                  "%2-byte pages.")
                       .arg(size)
                       .arg(pageSize));
    return pageSize;
}

int checkJetBytes(const QString& path, const QByteArray& bytes) {
    return checkJetHeader(path, bytes.size(), bytes);
}

/// The look at the file itself before any of it is read or copied: its size against the
/// limit, then its header, read by position from `fd`.
void lookAtJetFile(const QString& path, int fd, qint64 size) {
    if (size > kLargestJetFileBytes)
        fail(path, QStringLiteral("is too large for a forecast file: %1 bytes (%2 MiB), more than "
                                  "the limit of %3 MiB.")
                       .arg(size)
                       .arg(size >> 20)
                       .arg(kLargestJetFileBytes >> 20));
    char head[JetHeadSize] = {};
    ssize_t n = -1;
    do
        n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        fail(path, QStringLiteral("cannot be read: %1.")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
    checkJetHeader(path, size, QByteArrayView(head, n));
}

/// Opens the file for reading after the checks on its path.
void openChecked(QFile& file) {
    checkFileEntry(file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        fail(file.fileName(), QStringLiteral("cannot be read: %1.").arg(file.errorString()));
}

Value::Kind kindOf(int jetType) {
    switch (jetType) {
    case MDB_BOOL:
        return Value::Kind::Boolean;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return Value::Kind::Integer;
    case MDB_MONEY:
        return Value::Kind::Currency;
    case MDB_FLOAT:
        return Value::Kind::Single;
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return Value::Kind::Double;
    case MDB_DATETIME:
        return Value::Kind::DateTime;
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
        return Value::Kind::Text;
    default: // binary and OLE objects: not read, every value Null
        return Value::Kind::Null;
    }
}

/// Fixed size in bytes that a value of the type needs, or 0 for variable-length types.
int fixedSize(int jetType) {
    switch (jetType) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_COMPLEX:
    case MDB_FLOAT:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    default:
        return 0;
    }
}

std::int64_t readInt64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

/// Reads the bytes of one field on the current page as the column's exact value.
class FieldDecoder {
public:
    FieldDecoder(MdbHandle* mdb, const QString& path, const QString& table)
        : m_mdb(mdb), m_path(path), m_table(table) {}

    Value decode(const MdbColumn* col, const MdbField& field) const {
        if (col->col_type == MDB_BOOL) // stored in the null bitmap: a set bit is True
            return Value::boolean(!field.is_null);
        if (field.is_null)
            return Value::null();
        const int start = field.start;
        const int size = field.siz;
        const int need = fixedSize(col->col_type);
        if (need > 0 && size < need)
            damaged(m_path, m_table,
                    QStringLiteral("a value of column %1 is cut short").arg(quoted(col->name)));
        const unsigned char* buf = m_mdb->pg_buf;
        switch (col->col_type) {
        case MDB_BYTE:
            return Value::integer(mdb_get_byte(m_mdb->pg_buf, start));
        case MDB_INT:
            return Value::integer(static_cast<short>(mdb_get_int16(m_mdb->pg_buf, start)));
        case MDB_LONGINT:
        case MDB_COMPLEX:
            return Value::integer(static_cast<std::int32_t>(mdb_get_int32(m_mdb->pg_buf, start)));
        case MDB_FLOAT:
            return Value::single(mdb_get_single(m_mdb->pg_buf, start));
        case MDB_DOUBLE:
            return Value::real(mdb_get_double(m_mdb->pg_buf, start));
        case MDB_DATETIME:
            return Value::dateTime(JetDateTime{mdb_get_double(m_mdb->pg_buf, start)});
        case MDB_MONEY:
            return Value::currency(Currency{readInt64(buf + start)});
        case MDB_NUMERIC:
            return numeric(col, start);
        case MDB_TEXT:
        case MDB_MEMO:
        case MDB_REPID:
            if (size == 0) // present but empty: not Null
                return Value::text(QString());
            return Value::text(
                takeGString(mdb_col_to_string(m_mdb, m_mdb->pg_buf, start, col->col_type, size)));
        default:
            return Value::null();
        }
    }

private:
    Value numeric(const MdbColumn* col, int start) const {
        const QString text =
            takeGString(mdb_numeric_to_string(m_mdb, start, col->col_scale, col->col_prec));
        bool ok = false;
        const double d = QLocale::c().toDouble(text, &ok);
        if (!ok)
            damaged(m_path, m_table,
                    QStringLiteral("a value of column %1 is not a number").arg(quoted(col->name)));
        return Value::real(d);
    }

    MdbHandle* m_mdb;
    const QString& m_path;
    const QString& m_table;
};

class TableReader {
public:
    TableReader(MdbHandle* mdb, const QString& path, int pageCount)
        : m_mdb(mdb), m_path(path), m_pageCount(pageCount) {}

    /// Reads only the named columns' values (the others come back Null); all when empty.
    void setWantedColumns(const QStringList& names) { m_wanted = names; }

    /// The table's name, columns and indexes, without its rows.
    JetSnapshot::Table describe(MdbCatalogEntry* entry) {
        JetSnapshot::Table out;
        openDefinition(entry, out);
        return out;
    }

    /// The table with its rows; with a sink, the rows go to the sink as they are read
    /// (after its header) and the table returned has none.
    JetSnapshot::Table read(MdbCatalogEntry* entry, SnapshotSink* sink = nullptr) {
        JetSnapshot::Table out;
        const TablePtr table = openDefinition(entry, out);
        if (sink)
            sink->beginTable(out);
        const FieldDecoder decoder(m_mdb, m_path, out.name);
        readRows(table.get(), entry, out.name, [&](const std::vector<MdbField>& fields) {
            std::vector<Value> row;
            row.reserve(table->num_cols);
            for (unsigned i = 0; i < table->num_cols; ++i)
                row.push_back(m_decode[i] ? decoder.decode(column(table.get(), i), fields[i])
                                          : Value::null());
            if (sink)
                sink->addRow(std::move(row));
            else
                out.rows.push_back(std::move(row));
        });
        if (sink)
            sink->endTable();
        return out;
    }

    /// The greatest value of one column in index order (compareKeys), Null when no row
    /// holds one. Every row is still located and taken apart, so that damage in the table
    /// is found as when it is read whole; only that column's values are decoded.
    Value greatest(MdbCatalogEntry* entry, const QString& columnName) {
        setWantedColumns({columnName});
        JetSnapshot::Table out;
        const TablePtr table = openDefinition(entry, out);
        const auto wanted = std::find(m_decode.begin(), m_decode.end(), true);
        const auto index = static_cast<std::size_t>(wanted - m_decode.begin());
        const MdbColumn* col =
            wanted == m_decode.end() ? nullptr : column(table.get(), unsigned(index));
        const FieldDecoder decoder(m_mdb, m_path, out.name);
        Value greatestValue;
        readRows(table.get(), entry, out.name, [&](const std::vector<MdbField>& fields) {
            if (!col) // no such column: every row is still checked
                return;
            Value value = decoder.decode(col, fields[index]);
            if (compareKeys(value, greatestValue) > 0)
                greatestValue = std::move(value);
        });
        return greatestValue;
    }

private:
    /// Reads the table's definition into `out` (name, columns, indexes) and notes which
    /// columns to decode.
    TablePtr openDefinition(MdbCatalogEntry* entry, JetSnapshot::Table& out) {
        out.name = QString::fromUtf8(entry->object_name);
        if (entry->table_pg == 0 || entry->table_pg >= static_cast<unsigned long>(m_pageCount))
            fail(m_path, QStringLiteral("is truncated or damaged: table %1 lies beyond the end "
                                        "of the file.")
                             .arg(quoted(out.name)));
        TablePtr table(mdb_read_table(entry));
        if (!table)
            damaged(m_path, out.name, QStringLiteral("its definition cannot be read"));
        // Columns first: libmdb reads them from the page buffer that mdb_read_table left.
        if (!mdb_read_columns(table.get()) || table->num_cols == 0 || !table->columns ||
            table->columns->len != table->num_cols)
            damaged(m_path, out.name, QStringLiteral("its columns cannot be read"));
        mdb_read_indices(table.get()); // returns NULL even on success in libmdb 1.0

        m_decode.assign(table->num_cols, true);
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            const QString name = QString::fromUtf8(col->name);
            for (const auto& other : out.columns)
                if (name.isEmpty() || name.compare(other.name, Qt::CaseInsensitive) == 0)
                    damaged(m_path, out.name, QStringLiteral("its column names are unreadable"));
            out.columns.push_back({name, kindOf(col->col_type)});
            m_decode[i] = m_wanted.isEmpty() || m_wanted.contains(name, Qt::CaseInsensitive);
        }
        out.indexes = indexes(table.get(), out);
        return table;
    }

    std::vector<JetSnapshot::Index> indexes(MdbTableDef* table, const JetSnapshot::Table& out) {
        std::vector<JetSnapshot::Index> result;
        if (!table->indices)
            return result;
        for (unsigned i = 0; i < table->indices->len; ++i) {
            auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
            if (idx->index_type == 2) // a relationship's entry: it has no key columns
                continue;
            JetSnapshot::Index index;
            index.name = QString::fromUtf8(idx->name);
            index.primaryKey = idx->index_type == 1;
            index.unique = index.primaryKey || (idx->flags & MDB_IDX_UNIQUE);
            for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                const int colNum = idx->key_col_num[k];
                if (colNum < 1 || colNum > static_cast<int>(out.columns.size()))
                    damaged(m_path, out.name,
                            QStringLiteral("index %1 names a column that does not exist")
                                .arg(quoted(index.name)));
                index.columns << out.columns[colNum - 1].name;
            }
            if (!index.columns.isEmpty())
                result.push_back(index);
        }
        return result;
    }

    static const MdbColumn* column(MdbTableDef* table, unsigned index) {
        return static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, index));
    }

    /// Hands every row of the table, taken apart into its fields, to `onRow`; fails when
    /// a page or row is damaged or fewer rows are found than the definition counts.
    template <typename OnRow>
    void readRows(MdbTableDef* table, MdbCatalogEntry* entry, const QString& name,
                  const OnRow& onRow) {
        m_rowCount = 0;
        readPages(table, entry, name, onRow);
        // The definition counts the rows; fewer found means pages of the table are lost.
        if (m_rowCount < static_cast<std::size_t>(table->num_rows))
            damaged(m_path, name,
                    QStringLiteral("%1 of its %2 rows cannot be found")
                        .arg(static_cast<qulonglong>(table->num_rows - m_rowCount))
                        .arg(static_cast<qulonglong>(table->num_rows)));
    }

    template <typename OnRow>
    void readPages(MdbTableDef* table, MdbCatalogEntry* entry, const QString& name,
                   const OnRow& onRow) {
        if (!table->usage_map || table->map_sz < 1)
            damaged(m_path, name, QStringLiteral("its page map is missing"));
        std::vector<MdbField> fields(table->num_cols);
        guint32 page = 0;
        for (int guard = 0; guard < m_pageCount; ++guard) {
            const gint32 next = mdb_map_find_next(m_mdb, table->usage_map,
                                                  static_cast<unsigned>(table->map_sz), page);
            if (next == 0)
                return;
            if (next < 0 || static_cast<guint32>(next) <= page)
                damaged(m_path, name, QStringLiteral("its page map cannot be read"));
            if (next >= m_pageCount)
                fail(m_path, QStringLiteral("is truncated or damaged: table %1 has data on page "
                                            "%2, beyond the end of the file.")
                                 .arg(quoted(name))
                                 .arg(next));
            page = static_cast<guint32>(next);
            if (mdb_read_pg(m_mdb, page) != m_mdb->fmt->pg_size)
                damaged(m_path, name, QStringLiteral("page %1 cannot be read").arg(page));
            if (m_mdb->pg_buf[0] != PageDataType ||
                static_cast<unsigned long>(mdb_get_int32(m_mdb->pg_buf, 4)) != entry->table_pg)
                damaged(m_path, name,
                        QStringLiteral("page %1 is not one of its data pages").arg(page));
            readPageRows(table, fields, name, onRow);
        }
        damaged(m_path, name, QStringLiteral("its page map does not end"));
    }

    template <typename OnRow>
    void readPageRows(MdbTableDef* table, std::vector<MdbField>& fields, const QString& name,
                      const OnRow& onRow) {
        const int rowCount = mdb_get_int16(m_mdb->pg_buf, m_mdb->fmt->row_count_offset);
        for (int r = 0; r < rowCount; ++r) {
            int start = 0;
            size_t size = 0;
            if (mdb_find_row(m_mdb, r, &start, &size) != 0)
                damaged(m_path, name, QStringLiteral("a row cannot be located"));
            if ((start & RowDeletedFlag) || size == 0)
                continue;
            const bool lookup = start & RowLookupFlag;
            start &= RowOffsetMask;
            if (mdb_crack_row(table, start, size, fields.data()) < 0) {
                if (lookup) // a forwarding stub like libmdb skips; the row lives elsewhere
                    continue;
                damaged(m_path, name, QStringLiteral("a row cannot be decoded"));
            }
            ++m_rowCount;
            onRow(fields);
        }
    }

    MdbHandle* m_mdb;
    const QString& m_path;
    int m_pageCount;
    QStringList m_wanted;
    std::vector<bool> m_decode;
    std::size_t m_rowCount = 0;
};

/// The user tables of the file, read from the system table MSysObjects on page 2 with our
/// own row reader. libmdb's mdb_read_catalog also parses every object's properties, and on
/// a damaged property page that parsing can run for ever.
std::vector<MdbCatalogEntry> readCatalog(MdbHandle* mdb, const QString& path, int pageCount) {
    constexpr unsigned long CatalogPage = 2;
    constexpr guint32 SystemObjectFlags = 0x80000002;
    MdbCatalogEntry objects{};
    objects.mdb = mdb;
    objects.object_type = MDB_TABLE;
    objects.table_pg = CatalogPage;
    std::snprintf(objects.object_name, sizeof(objects.object_name), "%s", "MSysObjects");

    TableReader reader(mdb, path, pageCount);
    const QStringList wanted{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Type"),
                             QStringLiteral("Flags")};
    reader.setWantedColumns(wanted);
    JetSnapshot::Table catalog;
    try {
        catalog = reader.read(&objects);
    } catch (const DbError&) {
        damaged(path, QString(), QStringLiteral("its table catalog cannot be read"));
    }
    int column[4];
    for (int i = 0; i < 4; ++i) {
        column[i] = -1;
        for (std::size_t c = 0; c < catalog.columns.size(); ++c)
            if (catalog.columns[c].name.compare(wanted[i], Qt::CaseInsensitive) == 0)
                column[i] = int(c);
        if (column[i] < 0)
            damaged(path, QString(), QStringLiteral("its table catalog cannot be read"));
    }

    std::vector<MdbCatalogEntry> tables;
    for (const auto& row : catalog.rows) {
        const Value& id = row[std::size_t(column[0])];
        const Value& name = row[std::size_t(column[1])];
        const Value& type = row[std::size_t(column[2])];
        const Value& flags = row[std::size_t(column[3])];
        if (id.kind() != Value::Kind::Integer || name.kind() != Value::Kind::Text ||
            type.kind() != Value::Kind::Integer)
            continue;
        const guint32 flagBits =
            flags.kind() == Value::Kind::Integer ? static_cast<guint32>(flags.toInteger()) : 0;
        if ((type.toInteger() & 0x7f) != MDB_TABLE || (flagBits & SystemObjectFlags))
            continue;
        MdbCatalogEntry entry{};
        entry.mdb = mdb;
        entry.object_type = MDB_TABLE;
        entry.table_pg = static_cast<unsigned long>(id.toInteger() & 0x00ffffff);
        entry.flags = flagBits;
        const QByteArray utf8 = name.toText().toUtf8();
        std::snprintf(entry.object_name, sizeof(entry.object_name), "%s", utf8.constData());
        tables.push_back(entry);
    }
    if (catalog.rows.empty())
        damaged(path, QString(), QStringLiteral("its table catalog is empty"));
    return tables;
}

} // namespace

namespace {

/// Everything that goes through libmdb: from the checked bytes in memory to plain values,
/// handed to the sink table by table and row by row.
void readThroughLibmdb(const QString& path, const QByteArray& bytes, int pageSize,
                       const ReadRequest& request, SnapshotSink& sink) {
    const int pageCount = static_cast<int>(bytes.size() / pageSize);

    // libmdb reads from our checked copy in memory, so the file it reads is the one checked.
    // Opened for reading, it never writes to the buffer (which may be mapped read-only).
    MdbPtr mdb(mdb_open_buffer(const_cast<char*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()), MDB_NOFLAGS));
    if (!mdb)
        fail(path, QStringLiteral("cannot be opened as a Jet database."));
    sink.setJetVersion(mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4);

    // One table at a time; the entries outlive each table read from them.
    std::vector<MdbCatalogEntry> catalog = readCatalog(mdb.get(), path, pageCount);
    for (MdbCatalogEntry& entry : catalog) {
        const QString name = QString::fromUtf8(entry.object_name);
        TableReader reader(mdb.get(), path, pageCount);
        if (request.readsWhole(name))
            reader.read(&entry, &sink);
        else if (request.describeOthers)
            sink.describeTable(reader.describe(&entry));
        if (request.greatestOf &&
            request.greatestOf->table.compare(name, Qt::CaseInsensitive) == 0) {
            TableReader columnReader(mdb.get(), path, pageCount);
            sink.greatestValue(name, request.greatestOf->column,
                               columnReader.greatest(&entry, request.greatestOf->column));
        }
    }
}

} // namespace

void readJetBytes(const QString& path, const QByteArray& bytes, const ReadRequest& request,
                  SnapshotSink& sink) {
    const int pageSize = checkJetBytes(path, bytes);
    readThroughLibmdb(path, bytes, pageSize, request, sink);
}

void openJetFile(QFile& file) {
    openChecked(file);
    // The file itself is looked at before libmdb or the reading process sees a byte of it.
    lookAtJetFile(file.fileName(), file.handle(), file.size());
}

QByteArray readOpenedJetFile(QFile& file) {
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(file.fileName(), QStringLiteral("cannot be read: %1.").arg(file.errorString()));
    return bytes;
}

std::shared_ptr<const FileImage> holdJetFile(const QString& path, std::stop_token stop) {
    QFile file(path);
    openChecked(file); // the checks and messages of a path that names no readable file
    // Looked at once the file has stopped changing, at each attempt of the copy: a download
    // still being written is no whole number of pages yet.
    return FileImage::hold(
        path,
        [&path](int fd, const FileVersion& version) { lookAtJetFile(path, fd, version.size); },
        std::move(stop));
}

} // namespace qrx
