#include "tools/demo/ForecastWriter.h"

#include "tools/demo/DemoForecast.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace forecastwriter {

namespace {

using jetw::Cell;
using jetw::ColumnType;

// Compares without regard to case, ASCII letters at least. Names of different length are unequal,
// as both ends are given. The cast matters because tolower is undefined for negative char values.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// An empty optional becomes an empty cell, which stands for Null. The overloads let a row be
// listed field by field whatever the type.
Cell cell(const std::optional<double>& v) {
    return v ? Cell(*v) : Cell();
}
Cell cell(const std::optional<std::string>& v) {
    return v ? Cell(*v) : Cell();
}
// Wraps the number so that the cell is a date; a plain double would be taken for an ordinary
// number.
Cell dateCell(const std::optional<double>& days) {
    return days ? Cell(jetw::DateTime{*days}) : Cell();
}
// The cast picks the 64-bit integer, the one integer kind that convertCell and the tests look for.
Cell whole(int v) {
    return Cell(static_cast<std::int64_t>(v));
}

jetw::Column column(const char* name, ColumnType type, int textLength = 50) {
    return jetw::Column{name, type, textLength, true};
}

// Cells are matched to columns by position alone, so a new column needs its cell at the same place
// in each row below.
jetw::Table statTable(const std::vector<StatRow>& rows) {
    jetw::Table table{"stat",
                      {column("id", ColumnType::Long), column("Date", ColumnType::DateTime),
                       column("Close", ColumnType::Double), column("Sign", ColumnType::Text, 10)},
                      {},
                      {}};
    // All thirteen are Double, TotalDeal too, although it holds a count.
    for (const char* name :
         {"DailyProfit", "NetProfit", "TotalProfit", "TotalLoss", "TotalDeal", "ProfitPct",
          "HitRatio", "PosTrdRatio", "DealRatio", "MaxProfit", "MaxLoss", "AvgProfit", "AvgLoss"})
        table.columns.push_back(column(name, ColumnType::Double));
    table.rows.reserve(rows.size());
    for (const StatRow& r : rows)
        table.rows.push_back(
            {whole(r.id), dateCell(r.date), cell(r.close), cell(r.sign), cell(r.dailyProfit),
             cell(r.netProfit), cell(r.totalProfit), cell(r.totalLoss), cell(r.totalDeal),
             cell(r.profitPct), cell(r.hitRatio), cell(r.posTrdRatio), cell(r.dealRatio),
             cell(r.maxProfit), cell(r.maxLoss), cell(r.avgProfit), cell(r.avgLoss)});
    return table;
}

jetw::Table adviceTable(const std::vector<AdviceRow>& rows) {
    jetw::Table table{"advice",
                      {column("id", ColumnType::Long), column("Advice", ColumnType::Text, 255),
                       column("sortnr", ColumnType::Long)},
                      {},
                      {}};
    for (const AdviceRow& r : rows)
        table.rows.push_back({whole(r.id), cell(r.advice), whole(r.sortnr)});
    return table;
}

jetw::Table nameTable(const std::vector<NameRow>& rows, bool withIndex) {
    jetw::Table table{
        "IDname", {column("id", ColumnType::Long), column("Name", ColumnType::Text, 50)}, {}, {}};
    for (const NameRow& r : rows)
        table.rows.push_back({whole(r.id), cell(r.name)});
    // The index refers to its column by name, so applyColumnChange has to keep it in step when id
    // is renamed or omitted.
    if (withIndex)
        table.indexes.push_back(jetw::Index{"IDIDX", {"id"}, true, true});
    return table;
}

// Tells apart three cases: a row with a version, a row whose version is Null, and a table without
// a row.
jetw::Table versionTable(const ForecastContent& content) {
    jetw::Table table{"Version", {column("VerNo", ColumnType::Text, 10)}, {}, {}};
    if (content.hasVersionRow)
        table.rows.push_back({cell(content.verNo)});
    return table;
}

// Writes the fewest digits that read back as the same double, with a point whatever the locale:
// 1.5 gives "1.5", not "1.500000". 64 characters are more than any double needs in this form.
std::string shortestText(double v) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

std::string dateText(double days) {
    const double whole = std::floor(days);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    const int seconds = static_cast<int>(std::lround((days - whole) * 86400.0));
    std::string text = date.toString(Qt::ISODate).toStdString();
    if (seconds > 0 && seconds < 86400)
        text += " " + QTime(0, 0).addSecs(seconds).toString(Qt::ISODate).toStdString();
    return text;
}

// Accepts the text only if all of it is a number: "12" gives 12, but "12 days" stops at the space
// and is refused. from_chars ignores the locale and takes no leading blanks. where names the table
// and column for the message.
double numberFromText(const std::string& text, const std::string& where) {
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(where + ": text \"" + text + "\" is not a number");
    return v;
}

// The value a cell takes in a column of another type.
Cell convertCell(const Cell& value, ColumnType type, const std::string& where) {
    // Null stays Null in a column of any type.
    if (std::holds_alternative<std::monostate>(value))
        return value;
    const bool toText = type == ColumnType::Text || type == ColumnType::Memo;
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (toText)
            return value;
        // Text goes through a number first, so this calls itself just once more, with a double.
        // Text holding an ISO date can't become a DateTime this way: reading stops at the first
        // hyphen and the text is refused.
        return convertCell(Cell(numberFromText(*text, where)), type, where);
    }
    // Other values meet in one double, from which the target is made. Currency is stored in
    // ten-thousandths, so 17234 becomes 1.7234.
    double number = 0;
    if (const auto* d = std::get_if<double>(&value))
        number = *d;
    else if (const auto* i = std::get_if<std::int64_t>(&value))
        number = static_cast<double>(*i);
    else if (const auto* t = std::get_if<jetw::DateTime>(&value))
        number = t->days;
    else if (const auto* c = std::get_if<jetw::Currency>(&value))
        number = static_cast<double>(c->tenThousandths) / 10000.0;
    else if (const auto* b = std::get_if<bool>(&value))
        number = *b ? -1.0 : 0.0; // Jet's True

    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        // Has to come before the plain number below, or a date would be written as its count of
        // days. The same holds for the Boolean test.
        if (std::holds_alternative<jetw::DateTime>(value))
            return dateText(number);
        if (const auto* b = std::get_if<bool>(&value))
            return std::string(*b ? "True" : "False");
        return shortestText(number);
    case ColumnType::Boolean:
        return number != 0;
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
        // Rounds to the nearest whole number, halves away from zero, so 2.5 becomes 3.
        return static_cast<std::int64_t>(std::llround(number));
    case ColumnType::Currency:
        return jetw::Currency{std::llround(number * 10000.0)};
    case ColumnType::Single:
    case ColumnType::Double:
        return number;
    case ColumnType::DateTime:
        return jetw::DateTime{number};
    }
    return value;
}

// Returns the new name of a table or nullptr if it keeps its own. The first matching request wins.
// The pointer leads into options, which must stay alive while it is used.
const std::string* renamedTo(const WriteOptions& options, const std::string& table) {
    for (const auto& [from, to] : options.tableRenames)
        if (sameName(from, table))
            return &to;
    return nullptr;
}

// Carries out one request on a table and keeps its columns, the cells of its rows and its indexes
// in step. An omission ends the work; otherwise the type is changed first and the name after it,
// so a conversion error names the column by its old name.
void applyColumnChange(jetw::Table& table, const ColumnChange& change) {
    const auto found = std::find_if(table.columns.begin(), table.columns.end(),
                                    [&](const auto& c) { return sameName(c.name, change.column); });
    if (found == table.columns.end())
        throw std::invalid_argument("table " + table.name + " has no column " + change.column);
    // Worked out before any erase, which makes found invalid; the rows need the same position.
    const auto index = static_cast<std::size_t>(found - table.columns.begin());
    // A copy, because the indexes are searched for the old name after the column has been renamed
    // or erased.
    const std::string oldName = found->name;

    if (change.omit) {
        table.columns.erase(found);
        for (auto& row : table.rows)
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(index));
        // An index that uses the omitted column goes as a whole, so leaving out id in IDname also
        // removes IDIDX.
        std::erase_if(table.indexes, [&](const jetw::Index& i) {
            return std::find(i.columns.begin(), i.columns.end(), oldName) != i.columns.end();
        });
        return;
    }
    // Asking for the type a column already has changes nothing, not even its text length.
    if (change.newType && *change.newType != found->type) {
        const std::string where = table.name + "." + oldName;
        found->type = *change.newType;
        // The column still has the length it was created with, 50 by default, so it is widened for
        // the converted text.
        if (found->type == ColumnType::Text)
            found->textLength = 255;
        for (auto& row : table.rows)
            row[index] = convertCell(row[index], found->type, where);
    }
    if (change.newName) {
        found->name = *change.newName;
        // Searches for the column's own spelling, not the one in the request, which may differ in
        // case.
        for (auto& i : table.indexes)
            std::replace(i.columns.begin(), i.columns.end(), oldName, *change.newName);
    }
}

} // namespace

// Day 0 is 30 December 1899 and the time adds its share of 86400000 milliseconds: 18 July 1997 at
// noon gives 35629.5.
double jetDays(QDate date, QTime time) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date)) +
           static_cast<double>(QTime(0, 0).msecsTo(time)) / 86400000.0;
}

jetw::DatabaseContent toDatabaseContent(const ForecastContent& content,
                                        const WriteOptions& options) {
    std::vector<jetw::Table> tables;
    tables.push_back(statTable(content.stats));
    tables.push_back(adviceTable(content.advice));
    tables.push_back(nameTable(content.names, !options.omitIdIndex));
    tables.push_back(versionTable(content));

    const auto findTable = [&](const std::string& name) -> jetw::Table& {
        for (auto& t : tables)
            if (sameName(t.name, name))
                return t;
        throw std::invalid_argument("a forecast file has no table " + name);
    };
    for (const ColumnChange& change : options.columnChanges)
        applyColumnChange(findTable(change.table), change);
    for (const auto& omitted : options.omittedTables)
        findTable(omitted); // names an existing table
    for (const auto& [from, to] : options.tableRenames)
        findTable(from);

    jetw::DatabaseContent database;
    for (auto& table : tables) {
        const bool omitted =
            std::any_of(options.omittedTables.begin(), options.omittedTables.end(),
                        [&](const std::string& name) { return sameName(name, table.name); });
        if (omitted)
            continue;
        if (const std::string* newName = renamedTo(options, table.name))
            table.name = *newName;
        database.tables.push_back(std::move(table));
    }
    for (const jetw::Table& extra : options.extraTables)
        database.tables.push_back(extra);
    return database;
}

void writeForecast(const QString& path, const ForecastContent& content,
                   const WriteOptions& options) {
    // The tables are complete before the writer is called, so a refused request throws without
    // touching the path.
    jetw::writeJet3(path.toStdString(), toDatabaseContent(content, options));
}

// ForecastFixture

ForecastFixture ForecastFixture::complete(QDate newest, int tradingDays, std::uint64_t seed) {
    DemoOptions demo;
    demo.newest = newest;
    demo.tradingDays = tradingDays;
    demo.seed = seed;
    ForecastFixture fixture;
    fixture.m_content = generateDemo(demo);
    return fixture;
}

// Fills the remaining fields with fixed values that agree on the net profit: 0.02 - 0.01 = 0.01.
// close must not be 0, as it divides the profit. Change or reset single fields through the
// returned reference.
StatRow& ForecastFixture::addStat(int id, QDate date, double close, const std::string& sign) {
    StatRow row;
    row.id = id;
    row.date = jetDays(date);
    row.close = close;
    row.sign = sign;
    row.dailyProfit = 0.01;
    row.netProfit = 0.01;
    row.totalProfit = 0.02;
    row.totalLoss = -0.01;
    row.totalDeal = 1;
    row.profitPct = 0.01 / close;
    row.hitRatio = 0.55;
    row.posTrdRatio = 0.6;
    row.dealRatio = 0.5;
    row.maxProfit = 0.03;
    row.maxLoss = -0.02;
    row.avgProfit = 0.02;
    row.avgLoss = -0.012;
    return addStat(row);
}

// The reference is good only until the next row is added, since the vector may then move its rows.
StatRow& ForecastFixture::addStat(const StatRow& row) {
    m_content.stats.push_back(row);
    return m_content.stats.back();
}

// Dates are consecutive calendar days, weekends included, unlike those of demoTradingDates. Closes
// rise by 0.01 a day.
void ForecastFixture::addInstrumentDays(int id, QDate first, int count, double firstClose,
                                        const std::string& sign) {
    for (int i = 0; i < count; ++i) {
        StatRow& row = addStat(id, first.addDays(i), firstClose + 0.01 * i, sign);
        // Overwrites the fixed values with running ones, so that rows can be told apart: the third
        // row has a net profit of 0.03, made of 0.06 and -0.03, and 3 deals. row is finished with
        // before the next addStat can move it.
        row.netProfit = 0.01 * (i + 1);
        row.totalProfit = 0.02 * (i + 1);
        row.totalLoss = -0.01 * (i + 1);
        row.totalDeal = i + 1;
        row.profitPct = *row.netProfit / firstClose;
    }
}

// As with addStat, the reference lasts only until the next advice row is added. sortnr is stored
// as given, with no check for duplicates.
AdviceRow& ForecastFixture::addAdvice(int id, const std::string& text, int sortnr) {
    m_content.advice.push_back(AdviceRow{id, text, sortnr});
    return m_content.advice.back();
}

NameRow& ForecastFixture::addName(int id, const std::string& name) {
    m_content.names.push_back(NameRow{id, name});
    return m_content.names.back();
}

// Adds the demo instruments' names in id order, with no rows for them in the other tables. It
// doesn't look at names already there, so a second call would add each id twice.
void ForecastFixture::addAllNames() {
    for (const DemoInstrument& instrument : demoInstruments())
        addName(instrument.id, instrument.name);
}

// nullopt writes a row with a Null version. Setting a version also brings back a row taken out by
// removeVersionRow.
void ForecastFixture::setVersion(std::optional<std::string> verNo) {
    m_content.hasVersionRow = true;
    m_content.verNo = std::move(verNo);
}

// The table itself stays in the file, empty; use omitTable to leave it out.
void ForecastFixture::removeVersionRow() {
    m_content.hasVersionRow = false;
}

// Stores the name unchecked, like the requests below; toDatabaseContent refuses one that is
// unknown.
void ForecastFixture::omitTable(const std::string& table) {
    m_options.omittedTables.push_back(table);
}

void ForecastFixture::addTable(jetw::Table table) {
    m_options.extraTables.push_back(std::move(table));
}

void ForecastFixture::omitIdIndex() {
    m_options.omitIdIndex = true;
}

// Other requests go on using the standard name, whichever is made first. If a table is renamed
// twice, the first request counts.
void ForecastFixture::renameTable(const std::string& table, const std::string& newName) {
    m_options.tableRenames.emplace_back(table, newName);
}

// Unlike a table's, a column's new name counts at once for the column requests made after this
// one.
void ForecastFixture::renameColumn(const std::string& table, const std::string& column,
                                   const std::string& newName) {
    m_options.columnChanges.push_back(ColumnChange{table, column, newName, std::nullopt, false});
}

// The cells are converted with the column; Null cells stay Null, and text that is not a number
// makes the build fail when the new type is not a text type.
void ForecastFixture::retypeColumn(const std::string& table, const std::string& column,
                                   jetw::ColumnType type) {
    m_options.columnChanges.push_back(ColumnChange{table, column, std::nullopt, type, false});
}

// Takes the cells along, and also any index that uses the column.
void ForecastFixture::omitColumn(const std::string& table, const std::string& column) {
    m_options.columnChanges.push_back(
        ColumnChange{table, column, std::nullopt, std::nullopt, true});
}

} // namespace forecastwriter
