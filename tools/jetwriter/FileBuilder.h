#pragma once

#include "jetwriter/DataPageWriter.h"
#include "jetwriter/JetWriter.h"
#include "jetwriter/PageStore.h"
#include "jetwriter/TableDefinition.h"
#include "jetwriter/UserTable.h"

#include <cstdint>
#include <vector>

namespace jetw::detail {

/// Lays out a whole Jet 3 file: header, free-page map, system tables, then each user
/// table as Access places it (definition, usage-map page, data pages, long values,
/// index trees). One use per instance.
class FileBuilder {
public:
    explicit FileBuilder(const DatabaseContent& content);
    std::vector<std::uint8_t> build();

private:
    void reserveSystemTables();
    std::uint32_t writeUserTable(UserTable& table);
    void writeCatalog(const std::vector<std::uint32_t>& userTdefPages);
    void finishSystemTables();
    void writeFreePageMap();

    std::vector<std::uint32_t> reserveTableDef(const TableDefinition& def);
    void writeTableDef(const std::vector<std::uint32_t>& pages, const TableDefinition& def);
    void reserveMaps(DataPageWriter& maps, TableDefinition& def);
    void fillMap(std::uint32_t rowPointer, const std::vector<std::uint32_t>& pages);

    const DatabaseContent& m_content;
    std::vector<UserTable> m_tables;
    double m_created = 0;
    PageStore m_store;
    std::vector<TableDefinition> m_system;
    std::vector<std::uint32_t> m_catalogPages; ///< reserved for the MSysObjects rows
    std::vector<std::uint32_t> m_catalogPagesUsed;
    std::vector<std::uint32_t> m_catalogPagesWithRoom;
};

} // namespace jetw::detail
