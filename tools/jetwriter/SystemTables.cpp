/*
 * Builds the schemas of the four system tables and turns catalog entries into MSysObjects rows.
 * Columns are laid out as each definition is created, so their numbers and offsets are ready for
 * encodeTableDef and encodeRow. Row counts, usage maps and index roots are still 0 at that point
 * and belong to the caller. catalogFields addresses columns by position, so it and the MSysObjects
 * column list must change together.
 */
#include "jetwriter/SystemTables.h"

#include "jetwriter/ByteOrder.h"

#include <cstring>

namespace jetw::detail {
namespace {

// The Fixed bit, not the type code, decides where a value is stored: ColumnDef::fixed() tests only
// this flag. A number declared with kVariable would move to the variable part of the row.
constexpr std::uint8_t kFixed = columnFlag::System | columnFlag::Nullable | columnFlag::Fixed;
constexpr std::uint8_t kVariable = columnFlag::System | columnFlag::Nullable;
constexpr std::uint8_t kOwnerVariable = kVariable | 0x20; // as Access flags SID columns

constexpr std::int32_t kContainerRoot = 0x0F000000;
constexpr std::int32_t kTablesContainer = 0x0F000001;
constexpr std::int32_t kDatabasesContainer = 0x0F000002;
constexpr std::int32_t kRelationshipsContainer = 0x0F000003;
// Only the top bit is set, which makes the value negative as a signed number. catalogFields casts
// it back to unsigned, so the stored four bytes keep the same pattern.
constexpr std::int32_t kSystemObjectFlag = static_cast<std::int32_t>(0x80000000u);

// The length matters for variable columns only, since layOutColumns replaces it for fixed ones.
// Memo and Ole columns leave it at 0.
ColumnDef column(const char* name, std::uint8_t type, std::uint8_t flags,
                 std::uint16_t length = 0) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.flags = flags;
    c.length = length;
    return c;
}

IndexDef index(const char* name, std::vector<std::uint16_t> columns, std::uint8_t flags,
               bool primaryKey) {
    IndexDef i;
    i.name = name;
    i.columns = std::move(columns);
    i.flags = flags;
    i.primaryKey = primaryKey;
    return i;
}

TableDefinition systemTable(const char* name, std::vector<ColumnDef> columns) {
    TableDefinition t;
    t.name = name;
    t.system = true;
    t.columns = std::move(columns);
    layOutColumns(t);
    return t;
}

// Stores the low `bytes` bytes of the value, lowest first, whatever the byte order of the host:
// 0x0102 in two bytes becomes 02 01. Higher bytes are dropped.
Field fixedField(std::uint64_t value, int bytes) {
    Field f{true, std::string(static_cast<std::size_t>(bytes), '\0')};
    for (int i = 0; i < bytes; ++i)
        f.bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return f;
}

Field dateField(double days) {
    std::uint64_t bits = 0;
    // Copies the bit pattern of the double; a numeric conversion would lose the time of day.
    std::memcpy(&bits, &days, sizeof bits);
    return fixedField(bits, 8);
}

} // namespace

std::vector<TableDefinition> systemTableDefinitions() {
    using namespace type;
    std::vector<TableDefinition> tables;
    // List order sets the column numbers. The fixed columns land at offsets 0 (Id), 4 (ParentId),
    // 8 (Type), 10 and 18 (the dates) and 26 (Flags), a fixed area of 30 bytes. The other 11
    // columns are variable.
    tables.push_back(systemTable(
        "MSysObjects",
        {column("Id", Long, kFixed), column("ParentId", Long, kFixed),
         column("Name", Text, kVariable, 255), column("Type", Integer, kFixed),
         column("DateCreate", DateTime, kFixed), column("DateUpdate", DateTime, kFixed),
         column("Owner", Binary, kOwnerVariable, 255), column("Flags", Long, kFixed),
         column("Database", Memo, kVariable), column("Connect", Memo, kVariable),
         column("ForeignName", Text, kVariable, 255),
         column("RmtInfoShort", Binary, kVariable, 255), column("RmtInfoLong", Ole, kVariable),
         column("Lv", Ole, kVariable), column("LvProp", Ole, kVariable),
         column("LvModule", Ole, kVariable), column("LvExtra", Ole, kVariable)}));

    TableDefinition aces = systemTable(
        "MSysACEs", {column("ObjectId", Long, kFixed), column("SID", Binary, kOwnerVariable, 255),
                     column("ACM", Long, kFixed), column("FInheritable", Boolean, kFixed)});
    // Index columns are positions in the list above, so inserting or moving a column means
    // renumbering them here.
    aces.indexes.push_back(index("ObjectId", {0}, indexFlag::Required, false));
    tables.push_back(std::move(aces));

    TableDefinition queries =
        systemTable("MSysQueries",
                    {column("ObjectId", Long, kFixed), column("Attribute", Byte, kFixed),
                     column("Order", Binary, kVariable, 255), column("Name1", Text, kVariable, 255),
                     column("Name2", Text, kVariable, 255), column("Expression", Memo, kVariable),
                     column("Flag", Integer, kFixed)});
    queries.indexes.push_back(index("ObjectIdAttribute", {0, 1, 2}, indexFlag::Unique, true));
    tables.push_back(std::move(queries));

    TableDefinition relationships = systemTable(
        "MSysRelationships",
        {column("szRelationship", Text, kVariable, 255), column("grbit", Long, kFixed),
         column("ccolumn", Long, kFixed), column("icolumn", Long, kFixed),
         column("szObject", Text, kVariable, 255), column("szColumn", Text, kVariable, 255),
         column("szReferencedObject", Text, kVariable, 255),
         column("szReferencedColumn", Text, kVariable, 255)});
    relationships.indexes.push_back(index("szRelationship", {0}, indexFlag::IgnoreNulls, false));
    relationships.indexes.push_back(index("szObject", {4}, indexFlag::IgnoreNulls, false));
    relationships.indexes.push_back(
        index("szReferencedObject", {6}, indexFlag::IgnoreNulls, false));
    // Logical entries therefore name real index 1 (szObject), then 2 (szReferencedObject), then 0
    // (szRelationship). The list needs one number per index, because encodeTableDef reads it at
    // each index position.
    relationships.logicalOrder = {1, 2, 0}; // Access lists the logical entries this way
    tables.push_back(std::move(relationships));
    return tables;
}

std::vector<CatalogEntry> systemCatalogEntries() {
    // Parent ids form the tree: the three containers hang under the root id, which has no entry of
    // its own, MSysDb under Databases and the tables under Tables. A table's id is the page of its
    // definition.
    return {
        {kTablesContainer, kContainerRoot, "Tables", 3, kSystemObjectFlag, true},
        {kDatabasesContainer, kContainerRoot, "Databases", 3, kSystemObjectFlag, true},
        {kRelationshipsContainer, kContainerRoot, "Relationships", 3, kSystemObjectFlag, true},
        {0x10000000, kDatabasesContainer, "MSysDb", 2, kSystemObjectFlag, false},
        {kMSysObjectsPage, kTablesContainer, "MSysObjects", 1, kSystemObjectFlag, true},
        {kMSysAcesPage, kTablesContainer, "MSysACEs", 1, kSystemObjectFlag, true},
        {kMSysQueriesPage, kTablesContainer, "MSysQueries", 1, kSystemObjectFlag, true},
        {kMSysRelationshipsPage, kTablesContainer, "MSysRelationships", 1, kSystemObjectFlag, true},
    };
}

CatalogEntry userTableEntry(const std::string& name, std::uint32_t tdefPage) {
    // The page number doubles as the object id. Page numbers from PageStore stay below 0xFFFFFF,
    // so the cast can't turn them negative or reach the container ids.
    return {static_cast<std::int32_t>(tdefPage), kTablesContainer, name, 1, 0, false};
}

std::vector<Field> catalogFields(const CatalogEntry& entry, double days) {
    // One field per MSysObjects column, as encodeRow throws on any other count. Columns 8 to 16,
    // from Database to LvExtra, are never assigned and so stay Null.
    std::vector<Field> fields(17);
    fields[0] = fixedField(static_cast<std::uint32_t>(entry.id), 4);
    fields[1] = fixedField(static_cast<std::uint32_t>(entry.parentId), 4);
    fields[2] = Field{true, entry.name};
    fields[3] = fixedField(static_cast<std::uint16_t>(entry.type), 2);
    fields[4] = dateField(days);
    fields[5] = dateField(days);
    fields[6] =
        Field{true, entry.systemOwner ? std::string("\x02\x03", 2) : std::string("\x03\x01", 2)};
    fields[7] = fixedField(static_cast<std::uint32_t>(entry.flags), 4);
    return fields;
}

} // namespace jetw::detail
