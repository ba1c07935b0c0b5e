#pragma once

// The Jet system tables with the column layout Access 97 gives them, and the catalog
// rows of MSysObjects.

#include "jetwriter/RowEncoder.h"
#include "jetwriter/TableDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jetw::detail {

/// Pages of the system tables' definitions, fixed by the format (readers look for
/// MSysObjects on page 2).
constexpr std::uint32_t kMSysObjectsPage = 2;
constexpr std::uint32_t kMSysAcesPage = 3;
constexpr std::uint32_t kMSysQueriesPage = 4;
constexpr std::uint32_t kMSysRelationshipsPage = 5;

/// MSysObjects without its own indexes (readers do not use them), then MSysACEs,
/// MSysQueries and MSysRelationships with their indexes declared.
std::vector<TableDefinition> systemTableDefinitions();

/// One object in MSysObjects.
struct CatalogEntry {
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    std::string name; ///< code page 1252
    std::int16_t type = 0;
    std::int32_t flags = 0;
    bool systemOwner = false; ///< owned by the engine rather than the Admin user
};

/// The containers, MSysDb and the four system tables; user tables are added by the caller
/// with userTableEntry().
std::vector<CatalogEntry> systemCatalogEntries();
CatalogEntry userTableEntry(const std::string& name, std::uint32_t tdefPage);

/// The MSysObjects fields of an entry; `days` is its creation and update time.
std::vector<Field> catalogFields(const CatalogEntry& entry, double days);

} // namespace jetw::detail
