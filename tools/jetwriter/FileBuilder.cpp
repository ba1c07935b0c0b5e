/*
 * Builds the database file page by page in a PageStore. The constructor checks table names, and
 * build() then runs its steps in an order that the page numbers depend on: system pages first,
 * then user tables, then the catalog, which needs the definition pages of those tables. Structures
 * that refer to each other are reserved first and filled later: definition pages and usage-map
 * rows are allocated, their pointers are kept, and the final bytes follow once rows and index
 * trees exist. The free-page map is written after the other steps have taken their pages.
 */
#include "jetwriter/FileBuilder.h"

#include "jetwriter/ByteOrder.h"
#include "jetwriter/HeaderPage.h"
#include "jetwriter/IndexBuilder.h"
#include "jetwriter/RowEncoder.h"
#include "jetwriter/SystemTables.h"
#include "jetwriter/UsageMap.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <stdexcept>

namespace jetw::detail {
namespace {

constexpr std::size_t kMaxInlineMemo = 1024;
constexpr std::uint8_t kMemoInline = 0x80;
constexpr std::uint8_t kMemoOneRow = 0x40;
constexpr std::uint8_t kMemoChain = 0x00;
constexpr std::size_t kChainPiece = kMaxRowLength - 4;

double nowInDays() {
    using namespace std::chrono;
    const double seconds =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
    return seconds / 86400.0 + 25569.0; // 1970-01-01 is day 25569
}

// Produces twelve bytes: length, row pointer and a zero field. The flags replace the top byte of
// the little-endian length, which leaves 24 bits for the length itself.
std::string memoHeader(std::size_t length, std::uint8_t flags, std::uint32_t rowPointer) {
    std::string h;
    appendLe32(h, static_cast<std::uint32_t>(length));
    h[3] = static_cast<char>(flags);
    appendLe32(h, rowPointer);
    appendLe32(h, 0);
    return h;
}

/// Stores a long value outside the row: one LVAL row when it fits, else a chain of rows
/// written last piece first so that each knows the pointer of the next.
std::string storeLongValue(DataPageWriter& lval, const std::string& data) {
    if (data.size() <= kMaxRowLength)
        return memoHeader(data.size(), kMemoOneRow, lval.add(data));
    // Zero marks the end of the chain and goes into the last piece.
    std::uint32_t next = 0;
    // Rounds up. With pieces of 2008 bytes, 5000 bytes give 3 pieces, and the loop stores 984,
    // 2008 and 2008 bytes in that order; append() stops at the end of the data for the short one.
    const std::size_t pieces = (data.size() + kChainPiece - 1) / kChainPiece;
    for (std::size_t i = pieces; i-- > 0;) {
        std::string row;
        appendLe32(row, next);
        row.append(data, i * kChainPiece, kChainPiece);
        next = lval.add(row);
    }
    return memoHeader(data.size(), kMemoChain, next);
}

/// The row bytes for fields whose memo fields still hold bare text: memos up to 1024
/// bytes stay in the row unless the row would pass the length limit, longer ones go to
/// LVAL pages of their column.
std::string encodeRowWithMemos(const UserTable& table, std::vector<Field>& fields,
                               std::vector<DataPageWriter>& lvals, std::size_t rowIndex) {
    const TableDefinition& def = table.definition();
    std::vector<std::size_t> inlined;
    std::size_t memoRank = 0;
    std::vector<std::size_t> lvalOf(def.columns.size(), 0);
    for (const auto& c : def.columns) {
        if (!c.longValue())
            continue;
        // The rank among long-value columns picks the writer in lvals, which follows the order of
        // longValueMaps. Absent fields count too, or later columns would use the wrong writer.
        lvalOf[c.number] = memoRank++;
        Field& f = fields[c.number];
        if (!f.present)
            continue;
        if (f.bytes.size() <= kMaxInlineMemo) {
            inlined.push_back(c.number);
            f.bytes = memoHeader(f.bytes.size(), kMemoInline, 0) + f.bytes;
        } else {
            f.bytes = storeLongValue(lvals[lvalOf[c.number]], f.bytes);
        }
    }
    std::string row = encodeRow(def, fields);
    // Moves the largest inline memo out and encodes again until the row fits. Each pass removes an
    // entry from inlined, so the loop ends with a row that fits or with the exception.
    while (row.size() > kMaxRowLength) {
        if (inlined.empty())
            throw std::invalid_argument(
                table.where("row " + std::to_string(rowIndex + 1) + ": the row needs " +
                            std::to_string(row.size()) + " bytes, more than 2012"));
        auto largest =
            std::max_element(inlined.begin(), inlined.end(), [&](std::size_t a, std::size_t b) {
                return fields[a].bytes.size() < fields[b].bytes.size();
            });
        Field& f = fields[*largest];
        // Skips the 12-byte inline header so that the bare text is stored; a new header takes its
        // place in the row.
        f.bytes = storeLongValue(lvals[lvalOf[*largest]], f.bytes.substr(12));
        inlined.erase(largest);
        row = encodeRow(def, fields);
    }
    return row;
}

/// Whether a key has a Null column; Jet lets such keys repeat in a unique index.
bool keyHasNull(const std::string& entry, const TableDefinition& def, const IndexDef& index) {
    std::size_t pos = 0;
    for (std::uint16_t c : index.columns) {
        if (entry[pos] == 0x00)
            return true;
        const std::uint8_t t = def.columns[c].type;
        // Steps over the marker byte and the value as appendKeyColumn laid them out. A Null, which
        // has no value bytes, has already ended the scan.
        pos += 1 + (t == type::Boolean ? 1 : fixedLength(t));
    }
    return false;
}

// Relies on buildBTree having sorted the entries, which puts equal keys side by side. The last 4
// bytes are the row pointer and stay out of the comparison, as they differ from row to row.
void checkUnique(const UserTable& table, const IndexDef& index,
                 const std::vector<std::string>& sortedEntries) {
    for (std::size_t i = 1; i < sortedEntries.size(); ++i) {
        const std::string& a = sortedEntries[i - 1];
        const std::string& b = sortedEntries[i];
        if (a.size() == b.size() && a.compare(0, a.size() - 4, b, 0, b.size() - 4) == 0 &&
            !keyHasNull(a, table.definition(), index))
            throw std::invalid_argument(
                table.where("index \"" + index.name + "\": the key occurs more than once"));
    }
}

} // namespace

// System names go into the set first, so a user table cannot take one. A creation date of 0 days
// means the current time, read once so that the catalog rows share it.
FileBuilder::FileBuilder(const DatabaseContent& content) : m_content(content) {
    std::set<std::string> names;
    for (const char* system : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"})
        names.insert(foldCase(system));
    m_tables.reserve(content.tables.size());
    for (const Table& t : content.tables) {
        m_tables.emplace_back(t);
        if (!names.insert(foldCase(m_tables.back().definition().name)).second)
            throw std::invalid_argument("Table \"" + t.name + "\": the name is used twice");
    }
    m_created = content.created.days != 0 ? content.created.days : nowInDays();
}

std::vector<std::uint8_t> FileBuilder::build() {
    writeHeaderPage(m_store.page(m_store.allocate()));
    m_store.allocate(); // page 1, the free-page map, filled last
    reserveSystemTables();
    std::vector<std::uint32_t> tdefPages;
    for (UserTable& table : m_tables)
        tdefPages.push_back(writeUserTable(table));
    writeCatalog(tdefPages);
    finishSystemTables();
    writeFreePageMap();
    return m_store.take();
}

void FileBuilder::reserveSystemTables() {
    m_system = systemTableDefinitions();
    for (std::uint32_t i = 0; i < m_system.size(); ++i) {
        // The system definitions have to occupy consecutive pages from kMSysObjectsPage on, since
        // later steps compute their page numbers from the table index.
        if (m_store.allocate() != kMSysObjectsPage + i)
            throw std::logic_error("jetwriter: system table pages out of place");
    }
    DataPageWriter maps(m_store, 0);
    for (TableDefinition& def : m_system)
        reserveMaps(maps, def);
    for (std::size_t t = 0; t < m_system.size(); ++t) {
        for (IndexDef& index : m_system[t].indexes) {
            std::vector<std::string> none;
            // An empty entry list still yields one leaf, so the index has a root page to point to.
            const BTree tree = buildBTree(m_store, kMSysObjectsPage + t, none);
            index.rootPage = tree.root;
            fillMap(index.usageMap, tree.pages);
        }
    }
    // The catalog rows have fixed sizes whatever the page numbers, so their pages can be
    // reserved here, next to the other system pages, before the user tables are placed.
    std::vector<std::size_t> lengths;
    auto entries = systemCatalogEntries();
    for (const UserTable& t : m_tables)
        entries.push_back(userTableEntry(t.definition().name, 0));
    for (const auto& e : entries)
        lengths.push_back(encodeRow(m_system[0], catalogFields(e, m_created)).size());
    for (std::size_t i = 0; i < DataPageWriter::pagesNeeded(lengths); ++i)
        m_catalogPages.push_back(m_store.allocate());
}

// Allocates the usage-map rows as zeros and records their pointers in def; fillMap overwrites them
// later. longValueMaps is filled in column order, the order in which encodeRowWithMemos ranks the
// columns.
void FileBuilder::reserveMaps(DataPageWriter& maps, TableDefinition& def) {
    const std::string empty(kUsageMapLength, '\0');
    def.ownedPages = maps.add(empty);
    def.freePages = maps.add(empty);
    for (IndexDef& index : def.indexes)
        index.usageMap = maps.add(empty);
    def.longValueMaps.clear();
    for (const ColumnDef& c : def.columns) {
        if (c.longValue()) {
            const std::uint32_t used = maps.add(empty);
            const std::uint32_t free = maps.add(empty);
            def.longValueMaps.push_back({c.number, used, free});
        }
    }
}

void FileBuilder::fillMap(std::uint32_t rowPointer, const std::vector<std::uint32_t>& pages) {
    const UsageMapRow row = encodeUsageMap(m_store, pages);
    std::memcpy(m_store.row(rowPointer), row.data(), row.size());
}

// Encodes the definition just for its length, before map pointers and index roots are known. The
// first page takes kPageSize bytes, later ones 8 fewer. With 2048-byte pages, a 5000-byte
// definition needs 1 + (2952 + 2039) / 2040 = 3 pages.
std::vector<std::uint32_t> FileBuilder::reserveTableDef(const TableDefinition& def) {
    const std::size_t length = encodeTableDef(def).size();
    std::size_t count = 1;
    if (length > kPageSize)
        count += (length - kPageSize + kPageSize - 9) / (kPageSize - 8);
    std::vector<std::uint32_t> pages;
    for (std::size_t i = 0; i < count; ++i)
        pages.push_back(m_store.allocate());
    return pages;
}

void FileBuilder::writeTableDef(const std::vector<std::uint32_t>& pages,
                                const TableDefinition& def) {
    const std::string bytes = encodeTableDef(def);
    std::size_t done = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::uint8_t* p = m_store.page(pages[i]);
        std::size_t start = 0;
        if (i > 0) {
            std::memcpy(p, "\x02\x01VC", 4);
            start = 8;
        }
        const std::size_t n = std::min(kPageSize - start, bytes.size() - done);
        std::memcpy(p + start, bytes.data() + done, n);
        done += n;
        // Bytes 4 to 7 link to the next page, with 0 on the last. On the first page this
        // overwrites part of the encoded definition, so it has to come after the copy.
        putLe32(p + 4, i + 1 < pages.size() ? pages[i + 1] : 0);
    }
    if (done != bytes.size())
        throw std::logic_error("jetwriter: table definition longer than its pages");
}

std::uint32_t FileBuilder::writeUserTable(UserTable& table) {
    TableDefinition& def = table.definition();
    // Reserved before the rows are written, since data and index pages carry the number of the
    // first definition page.
    const std::vector<std::uint32_t> tdefPages = reserveTableDef(def);
    const std::uint32_t tdef = tdefPages.front();
    DataPageWriter maps(m_store, 0);
    reserveMaps(maps, def);

    DataPageWriter data(m_store, tdef);
    std::vector<DataPageWriter> lvals;
    for (std::size_t i = 0; i < def.longValueMaps.size(); ++i)
        lvals.emplace_back(m_store, DataPageWriter::kLvalOwner);
    std::vector<std::vector<std::string>> keys(def.indexes.size());
    std::size_t totalLength = 0;
    const std::size_t rows = table.source().rows.size();
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<Field> fields = table.fields(r);
        const std::string row = encodeRowWithMemos(table, fields, lvals, r);
        totalLength += row.size();
        const std::uint32_t pointer = data.add(row);
        for (std::size_t i = 0; i < def.indexes.size(); ++i) {
            std::string key;
            for (std::uint16_t c : def.indexes[i].columns) {
                if (def.indexes[i].primaryKey && !fields[c].present)
                    throw std::invalid_argument(
                        table.where("index \"" + table.source().indexes[i].name + "\", row " +
                                    std::to_string(r + 1) + ": a primary key cannot be Null"));
                appendKeyColumn(key, def.columns[c].type, fields[c]);
            }
            keys[i].push_back(leafEntry(std::move(key), pointer));
        }
    }

    for (std::size_t i = 0; i < def.indexes.size(); ++i) {
        IndexDef& index = def.indexes[i];
        const BTree tree = buildBTree(m_store, tdef, keys[i]);
        if (index.flags & indexFlag::Unique)
            checkUnique(table, index, keys[i]);
        keys[i] = {};
        index.rootPage = tree.root;
        fillMap(index.usageMap, tree.pages);
    }
    // Rounded up: 100 bytes in 3 rows give 34. A data page is listed as free when it could still
    // take a row of this average length.
    const std::size_t meanLength = rows == 0 ? 0 : (totalLength + rows - 1) / rows;
    fillMap(def.ownedPages, data.pages());
    fillMap(def.freePages, data.pagesWithRoom(meanLength));
    for (std::size_t i = 0; i < lvals.size(); ++i) {
        fillMap(def.longValueMaps[i].usedPages, lvals[i].pages());
        fillMap(def.longValueMaps[i].freePages, lvals[i].pagesWithRoom(kMaxInlineMemo));
    }
    writeTableDef(tdefPages, def);
    return tdef;
}

void FileBuilder::writeCatalog(const std::vector<std::uint32_t>& userTdefPages) {
    std::size_t next = 0;
    // Hands out the pages set aside by reserveSystemTables in the same order. The entries must
    // match that estimate in order and encoded length; if more pages are needed, the exception
    // stops the build.
    DataPageWriter catalog(m_store, kMSysObjectsPage, [this, &next]() {
        if (next >= m_catalogPages.size())
            throw std::logic_error("jetwriter: catalog longer than reserved");
        return m_catalogPages[next++];
    });
    auto entries = systemCatalogEntries();
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        entries.push_back(userTableEntry(m_tables[i].definition().name, userTdefPages[i]));
    for (const auto& e : entries)
        catalog.add(encodeRow(m_system[0], catalogFields(e, m_created)));
    // Must be set before finishSystemTables encodes this definition.
    m_system[0].rowCount = static_cast<std::uint32_t>(entries.size());
    m_catalogPagesUsed = catalog.pages();
    m_catalogPagesWithRoom = catalog.pagesWithRoom(64);
}

// The first table, the catalog, is the one that holds rows here, so the others get empty maps.
// Each definition is given a single page, and writeTableDef throws if it is longer.
void FileBuilder::finishSystemTables() {
    for (std::size_t t = 0; t < m_system.size(); ++t) {
        TableDefinition& def = m_system[t];
        const bool catalog = t == 0;
        fillMap(def.ownedPages, catalog ? m_catalogPagesUsed : std::vector<std::uint32_t>{});
        fillMap(def.freePages, catalog ? m_catalogPagesWithRoom : std::vector<std::uint32_t>{});
        for (const auto& maps : def.longValueMaps) {
            fillMap(maps.usedPages, {});
            fillMap(maps.freePages, {});
        }
        writeTableDef({static_cast<std::uint32_t>(kMSysObjectsPage + t)}, def);
    }
}

void FileBuilder::writeFreePageMap() {
    // The page source returns page 1, which build() allocated at the start, so storing the map
    // adds no page to the file.
    DataPageWriter page1(m_store, 1, [] { return std::uint32_t{1}; });
    const UsageMapRow free = encodeFreePageMap(m_store);
    page1.add(std::string(reinterpret_cast<const char*>(free.data()), free.size()));
    page1.add(std::string(kUsageMapLength, '\0'));
}

} // namespace jetw::detail
