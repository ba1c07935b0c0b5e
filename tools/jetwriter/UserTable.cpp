/*
 * Checks a caller's table against the limits of the file format and turns it into a definition and
 * rows of raw bytes. The constructor does the first half: columns go into m_definition, then
 * indexes, which refer to those columns by number, then each row's length is compared with the
 * column count. Cell values wait until fields() is called, which passes each cell to convert() for
 * a range check and its little-endian or code page 1252 form. Bad input ends in
 * std::invalid_argument with a message that names the table.
 */
#include "jetwriter/UserTable.h"

#include "jetwriter/Cp1252.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

namespace jetw::detail {
namespace {

// Jet's date range: 100-01-01 to 9999-12-31 23:59:59.
constexpr double kFirstDay = -657434.0;
// An exclusive bound, so a time late on the last day still passes: 2958465.99 is accepted,
// 2958466.0 is not.
constexpr double kDayAfterLast = 2958466.0;
constexpr std::size_t kMaxMemoBytes = 0xFFFFFF; // the memo header's 3-byte length
constexpr std::size_t kMaxColumns = 255;
constexpr std::size_t kMaxIndexes = 32;
constexpr std::size_t kMaxIndexColumns = 10;

const char* typeName(ColumnType t) {
    switch (t) {
    case ColumnType::Boolean:
        return "Boolean";
    case ColumnType::Byte:
        return "Byte";
    case ColumnType::Integer:
        return "Integer";
    case ColumnType::Long:
        return "Long";
    case ColumnType::Currency:
        return "Currency";
    case ColumnType::Single:
        return "Single";
    case ColumnType::Double:
        return "Double";
    case ColumnType::DateTime:
        return "DateTime";
    case ColumnType::Text:
        return "Text";
    case ColumnType::Memo:
        return "Memo";
    }
    return "unknown";
}

// Writes the low bytes of value, lowest first, whatever the machine's own byte order. Negative
// numbers keep their two's complement form when cut: -2 in two bytes gives FE FF. Higher bytes are
// dropped silently, so the caller checks the range first.
Field littleEndian(std::uint64_t value, int bytes) {
    Field f{true, std::string(static_cast<std::size_t>(bytes), '\0')};
    for (int i = 0; i < bytes; ++i)
        f.bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return f;
}

// Copies the bit pattern through memcpy, since reading a float through an integer pointer is
// undefined behaviour. The float 1.0 is 0x3F800000 and comes out as 00 00 80 3F.
template <typename T> Field bitsOf(T value) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t> bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return littleEndian(bits, sizeof(T));
}

// Numbers and Booleans are quoted by value, other kinds only by name, so the content of a text
// cell does not reach the message.
std::string describe(const Cell& cell) {
    if (const auto* v = std::get_if<bool>(&cell))
        return *v ? "true" : "false";
    if (const auto* v = std::get_if<std::int64_t>(&cell))
        return "integer " + std::to_string(*v);
    if (const auto* v = std::get_if<double>(&cell))
        return "double " + std::to_string(*v);
    if (std::holds_alternative<Currency>(cell))
        return "currency value";
    if (std::holds_alternative<DateTime>(cell))
        return "date value";
    if (std::holds_alternative<std::string>(cell))
        return "text value";
    return "Null";
}

// Lets whole numbers fill Single and Double columns; Currency, DateTime, Boolean and text give
// nothing, which convert() reports as a mismatch. Integers beyond 2^53 may round on the way.
std::optional<double> asDouble(const Cell& cell) {
    if (const auto* v = std::get_if<double>(&cell))
        return *v;
    if (const auto* v = std::get_if<std::int64_t>(&cell))
        return static_cast<double>(*v);
    return std::nullopt;
}

} // namespace

std::string foldCase(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string checkedName(const std::string& name, const std::string& what) {
    const auto bytes = toCp1252(name);
    if (!bytes)
        throw std::invalid_argument(what + ": the name is not representable in code page 1252");
    // The length is counted after conversion, where one byte is one character. Rejecting an empty
    // name here also keeps front() below from being called on an empty string, which is undefined.
    if (bytes->empty() || bytes->size() > UserTable::kMaxNameLength)
        throw std::invalid_argument(what + ": a name needs 1 to 64 characters");
    // Jet's own rules for object names.
    for (char c : *bytes) {
        // Without the cast, a platform with signed char would see letters above 0x7F as negative
        // and refuse them: é is 0xE9, or -23.
        if (static_cast<unsigned char>(c) < 0x20)
            throw std::invalid_argument(what + ": the name holds a control character");
        if (c == '.' || c == '!' || c == '`' || c == '[' || c == ']')
            throw std::invalid_argument(what + ": a name cannot hold . ! ` [ or ]");
    }
    if (bytes->front() == ' ')
        throw std::invalid_argument(what + ": a name cannot start with a space");
    return *bytes;
}

// Keeps a reference to the table, not a copy, so the table must outlive this object and stay
// unchanged: fields() relies on the row lengths checked here. Columns come before indexes because
// addIndexes() looks them up in m_definition.
UserTable::UserTable(const Table& table) : m_source(table) {
    m_definition.name = checkedName(table.name, "Table \"" + table.name + "\"");
    addColumns();
    addIndexes();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (table.rows[r].size() != table.columns.size())
            throw std::invalid_argument(where(
                "row " + std::to_string(r + 1) + ": has " + std::to_string(table.rows[r].size()) +
                " values for " + std::to_string(table.columns.size()) + " columns"));
    }
    m_definition.rowCount = static_cast<std::uint32_t>(table.rows.size());
}

std::string UserTable::where(const std::string& detail) const {
    std::string s = "Table \"" + m_source.name + "\"";
    return detail.empty() ? s : s + ", " + detail;
}

void UserTable::addColumns() {
    if (m_source.columns.empty() || m_source.columns.size() > kMaxColumns)
        throw std::invalid_argument(where("a table needs 1 to 255 columns"));
    std::set<std::string> seen;
    for (const Column& c : m_source.columns) {
        const std::string label = where("column \"" + c.name + "\"");
        ColumnDef def;
        def.name = checkedName(c.name, label);
        if (!seen.insert(foldCase(def.name)).second)
            throw std::invalid_argument(label + ": the name is used twice");
        def.type = static_cast<std::uint8_t>(c.type);
        def.flags = c.nullable ? columnFlag::Nullable : 0;
        // Only Text takes its length from the caller. Text and Memo go without the Fixed flag; a
        // Memo's size is bounded later, by kMaxMemoBytes in convert().
        switch (c.type) {
        case ColumnType::Text:
            if (c.textLength < 1 || c.textLength > 255)
                throw std::invalid_argument(label + ": a Text column holds 1 to 255 characters");
            def.length = static_cast<std::uint16_t>(c.textLength);
            break;
        case ColumnType::Memo:
            def.length = 0;
            break;
        case ColumnType::Boolean:
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long:
        case ColumnType::Currency:
        case ColumnType::Single:
        case ColumnType::Double:
        case ColumnType::DateTime:
            def.flags |= columnFlag::Fixed;
            break;
        default:
            throw std::invalid_argument(label + ": unknown column type");
        }
        m_definition.columns.push_back(std::move(def));
    }
    // Runs once the list is complete. The loop above leaves each column's number unset, and
    // addIndexes() reads it.
    layOutColumns(m_definition);
}

void UserTable::addIndexes() {
    if (m_source.indexes.size() > kMaxIndexes)
        throw std::invalid_argument(where("a table has at most 32 indexes"));
    std::set<std::string> seen;
    bool primaryKeySeen = false;
    for (const Index& index : m_source.indexes) {
        const std::string label = where("index \"" + index.name + "\"");
        IndexDef def;
        def.name = checkedName(index.name, label);
        if (!seen.insert(foldCase(def.name)).second)
            throw std::invalid_argument(label + ": the name is used twice");
        if (index.columns.empty() || index.columns.size() > kMaxIndexColumns)
            throw std::invalid_argument(label + ": an index has 1 to 10 columns");
        for (const std::string& name : index.columns) {
            // Converted first, so that both sides are compared as code page 1252 bytes. If that
            // fails, the loop does not run, found stays at the column count and the name is
            // reported as unknown. Column names are unique after folding, so at most one matches.
            const auto folded = toCp1252(name);
            std::size_t found = m_definition.columns.size();
            for (std::size_t i = 0; folded && i < m_definition.columns.size(); ++i) {
                if (foldCase(m_definition.columns[i].name) == foldCase(*folded))
                    found = i;
            }
            if (found == m_definition.columns.size())
                throw std::invalid_argument(label + ": unknown column \"" + name + "\"");
            const ColumnDef& column = m_definition.columns[found];
            if (column.type == type::Text || column.type == type::Memo)
                throw std::invalid_argument(label + ": column \"" + name + "\" is " +
                                            typeName(m_source.columns[found].type) +
                                            "; only numeric, date and Boolean keys are supported");
            // Comparing numbers rather than names also catches one column spelled two ways, such
            // as "id" and "ID".
            for (std::uint16_t used : def.columns) {
                if (used == column.number)
                    throw std::invalid_argument(label + ": column \"" + name + "\" appears twice");
            }
            def.columns.push_back(column.number);
        }
        if (index.primaryKey) {
            if (primaryKeySeen)
                throw std::invalid_argument(label + ": the table already has a primary key");
            primaryKeySeen = true;
            def.primaryKey = true;
            def.flags = indexFlag::Unique | indexFlag::Required;
        } else if (index.unique) {
            def.flags = indexFlag::Unique;
        }
        m_definition.indexes.push_back(std::move(def));
    }
}

// Cell types and ranges are checked only here, so a table that was constructed without error can
// still throw for a row. The row counts from 0 and must be below the row count; messages show it
// plus one.
std::vector<Field> UserTable::fields(std::size_t row) const {
    const auto& cells = m_source.rows[row];
    std::vector<Field> result;
    result.reserve(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c)
        result.push_back(convert(c, cells[c], row));
    return result;
}

Field UserTable::convert(std::size_t column, const Cell& cell, std::size_t row) const {
    const Column& c = m_source.columns[column];
    const std::string label = where("column \"" + c.name + "\", row " + std::to_string(row + 1));
    auto reject = [&](const std::string& why) -> Field {
        throw std::invalid_argument(label + ": " + why);
    };
    auto mismatch = [&]() -> Field {
        return reject(describe(cell) + " does not fit the column, of type " + typeName(c.type));
    };

    if (std::holds_alternative<std::monostate>(cell)) {
        // A Boolean's value sits in the flag that other types set to true for a present value,
        // with no bytes behind it. With true and false both taken, nothing is left to mean Null.
        if (c.type == ColumnType::Boolean)
            return reject("a Boolean column cannot hold Null");
        if (!c.nullable)
            return reject("the column does not allow Null");
        return Field{};
    }
    const auto* integer = std::get_if<std::int64_t>(&cell);
    switch (c.type) {
    case ColumnType::Boolean:
        if (const auto* b = std::get_if<bool>(&cell))
            return Field{*b, {}};
        return mismatch();
    case ColumnType::Byte:
        if (integer && *integer >= 0 && *integer <= 255)
            return littleEndian(static_cast<std::uint64_t>(*integer), 1);
        return mismatch();
    case ColumnType::Integer:
        // The range is checked on the full 64-bit value, before the cut to two bytes. Otherwise
        // 40000 would be stored as 0x9C40, which reads back as -25536.
        if (integer && *integer >= std::numeric_limits<std::int16_t>::min() &&
            *integer <= std::numeric_limits<std::int16_t>::max())
            return littleEndian(static_cast<std::uint64_t>(*integer), 2);
        return mismatch();
    case ColumnType::Long:
        if (integer && *integer >= std::numeric_limits<std::int32_t>::min() &&
            *integer <= std::numeric_limits<std::int32_t>::max())
            return littleEndian(static_cast<std::uint64_t>(*integer), 4);
        return mismatch();
    case ColumnType::Currency:
        if (const auto* v = std::get_if<Currency>(&cell))
            return littleEndian(static_cast<std::uint64_t>(v->tenThousandths), 8);
        return mismatch();
    case ColumnType::Single: {
        const auto v = asDouble(cell);
        // The last test catches values a double can hold and a float cannot, such as 1e39. Lost
        // precision is accepted: 0.1 is stored as the nearest float.
        if (!v || !std::isfinite(*v) || !std::isfinite(static_cast<float>(*v)))
            return mismatch();
        return bitsOf(static_cast<float>(*v));
    }
    case ColumnType::Double: {
        const auto v = asDouble(cell);
        if (!v || !std::isfinite(*v))
            return mismatch();
        return bitsOf(*v);
    }
    case ColumnType::DateTime: {
        const auto* v = std::get_if<DateTime>(&cell);
        if (!v || !std::isfinite(v->days) || v->days < kFirstDay || v->days >= kDayAfterLast)
            return mismatch();
        return bitsOf(v->days);
    }
    case ColumnType::Text:
    case ColumnType::Memo: {
        const auto* s = std::get_if<std::string>(&cell);
        if (!s)
            return mismatch();
        auto bytes = toCp1252(*s);
        if (!bytes)
            return reject("the text is not representable in code page 1252");
        // Code page 1252 has one byte per character, so the byte count can be held against
        // textLength, which counts characters.
        const std::size_t limit =
            c.type == ColumnType::Text ? static_cast<std::size_t>(c.textLength) : kMaxMemoBytes;
        if (bytes->size() > limit)
            return reject("the text has " + std::to_string(bytes->size()) +
                          " characters, more than the column's " + std::to_string(limit));
        return Field{true, std::move(*bytes)};
    }
    }
    // Not reached for a table that got through the constructor, since addColumns() refuses unknown
    // types.
    return mismatch();
}

} // namespace jetw::detail
