#pragma once

#include "jetwriter/JetWriter.h"
#include "jetwriter/RowEncoder.h"
#include "jetwriter/TableDefinition.h"

#include <string>
#include <vector>

namespace jetw::detail {

/// A user table checked against what the format and this writer support, with its
/// in-file definition. Every check throws std::invalid_argument naming the table and,
/// where it applies, the column, index or row.
class UserTable {
public:
    explicit UserTable(const Table& table);

    const Table& source() const { return m_source; }
    TableDefinition& definition() { return m_definition; }
    const TableDefinition& definition() const { return m_definition; }

    /// The fields of one row. Memo fields hold the bare code page 1252 text; the caller
    /// turns them into memo headers.
    std::vector<Field> fields(std::size_t row) const;

    /// "Table "name"" plus the given detail, for messages.
    std::string where(const std::string& detail = {}) const;

    static constexpr std::size_t kMaxNameLength = 64;

private:
    void addColumns();
    void addIndexes();
    Field convert(std::size_t column, const Cell& cell, std::size_t row) const;

    const Table& m_source;
    TableDefinition m_definition;
};

/// Code page 1252 bytes of a name, checked for length and characters; throws
/// std::invalid_argument starting with `what`.
std::string checkedName(const std::string& name, const std::string& what);

/// Lower-cases ASCII letters, for the case-insensitive name comparisons Jet makes.
std::string foldCase(std::string s);

} // namespace jetw::detail
