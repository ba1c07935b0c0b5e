#pragma once

// Forecast files for tests and the demo: plain rows in, a Jet 3 file out. The file holds
// the four tables the program reads (stat, advice, IDname, Version) and the index IDIDX;
// options leave a table or the index out, rename tables and columns, or store a column
// with another type, so that a test can build exactly the damaged file it needs.

#include "tools/jetwriter/JetWriter.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace forecastwriter {

/// A Jet DateTime: days since 1899-12-30, the fraction being the time of day.
double jetDays(QDate date, QTime time = QTime(0, 0));

/// One row of `stat`. Every column but id may be Null (an empty optional).
struct StatRow {
    int id = 1;
    std::optional<double> date; ///< Jet day count, see jetDays
    std::optional<double> close;
    std::optional<std::string> sign;
    std::optional<double> dailyProfit;
    std::optional<double> netProfit;
    std::optional<double> totalProfit;
    std::optional<double> totalLoss;
    std::optional<double> totalDeal;
    std::optional<double> profitPct;
    std::optional<double> hitRatio;
    std::optional<double> posTrdRatio;
    std::optional<double> dealRatio;
    std::optional<double> maxProfit;
    std::optional<double> maxLoss;
    std::optional<double> avgProfit;
    std::optional<double> avgLoss;
};

/// One line of `advice`.
struct AdviceRow {
    int id = 1;
    std::optional<std::string> advice;
    int sortnr = 1;
};

/// One row of `IDname`.
struct NameRow {
    int id = 1;
    std::optional<std::string> name;
};

/// The rows of the four tables, in file order. Text is UTF-8 within code page 1252.
struct ForecastContent {
    std::vector<StatRow> stats;
    std::vector<AdviceRow> advice;
    std::vector<NameRow> names;
    bool hasVersionRow = true;
    std::optional<std::string> verNo = "1.000"; ///< Null when empty
};

/// A change to one column as written. Tables and columns are named as in the standard
/// layout (stat, advice, IDname, Version; id, Date, Close, Sign, ...), in any case.
struct ColumnChange {
    std::string table;
    std::string column;
    std::optional<std::string> newName;
    /// Cells are converted: numbers to text in their shortest form, dates to text as
    /// YYYY-MM-DD (with " hh:mm:ss" when they have a time), text to numbers when it
    /// reads as one (else std::invalid_argument), numbers to whole numbers rounded.
    std::optional<jetw::ColumnType> newType;
    bool omit = false;
};

struct WriteOptions {
    std::vector<std::string> omittedTables;                        ///< standard names, any case
    bool omitIdIndex = false;                                      ///< leave IDIDX off IDname
    std::vector<std::pair<std::string, std::string>> tableRenames; ///< standard -> written
    std::vector<ColumnChange> columnChanges;
    std::vector<jetw::Table> extraTables; ///< written after the four, as given
};

/// The tables as the Jet writer takes them: stat (id Long, Date DateTime, Close Double,
/// Sign Text(10), the statistics Double), advice (id Long, Advice Text(255), sortnr Long),
/// IDname (id Long, Name Text(50); IDIDX on id, primary and unique) and Version
/// (VerNo Text(10)). Throws std::invalid_argument when an option names an unknown table
/// or column or a cell can't be converted.
jetw::DatabaseContent toDatabaseContent(const ForecastContent& content,
                                        const WriteOptions& options = {});

/// Writes the file; throws std::runtime_error naming the file when it can't be written.
void writeForecast(const QString& path, const ForecastContent& content,
                   const WriteOptions& options = {});

/// A forecast file built up in a test, small by default: start empty (VerNo "1.000") and
/// add just the rows that show the case, or start from complete() for a file that every
/// check passes. References returned by the add functions stay valid until the next add.
class ForecastFixture {
public:
    ForecastFixture() = default;

    /// A sound file: all 24 instruments with their names, a few advice lines each, and
    /// `tradingDays` rows each on Monday to Friday ending with `newest` (which is always
    /// the last row, whatever its weekday), as the demo generator makes them.
    static ForecastFixture complete(QDate newest, int tradingDays = 3, std::uint64_t seed = 1);

    /// One stat row with every column filled with plausible values.
    StatRow& addStat(int id, QDate date, double close, const std::string& sign = "B");
    /// One stat row as given.
    StatRow& addStat(const StatRow& row);
    /// `count` rows of an instrument on consecutive calendar days from `first`: close
    /// firstClose + 0.01 × i, NetProfit 0.01 × (i + 1), every other column filled.
    void addInstrumentDays(int id, QDate first, int count, double firstClose = 1.5,
                           const std::string& sign = "B");
    AdviceRow& addAdvice(int id, const std::string& text, int sortnr);
    NameRow& addName(int id, const std::string& name);
    /// The display names of all 24 instruments, as the demo file has them.
    void addAllNames();
    /// VerNo of the Version row; nothing makes it Null.
    void setVersion(std::optional<std::string> verNo);
    /// A Version table without rows.
    void removeVersionRow();

    void omitTable(const std::string& table);
    /// A table of the file beside the four, which the program does not read.
    void addTable(jetw::Table table);
    void omitIdIndex();
    void renameTable(const std::string& table, const std::string& newName);
    void renameColumn(const std::string& table, const std::string& column,
                      const std::string& newName);
    void retypeColumn(const std::string& table, const std::string& column, jetw::ColumnType type);
    void omitColumn(const std::string& table, const std::string& column);

    ForecastContent& content() { return m_content; }
    const ForecastContent& content() const { return m_content; }
    WriteOptions& options() { return m_options; }

    jetw::DatabaseContent database() const { return toDatabaseContent(m_content, m_options); }
    void write(const QString& path) const { writeForecast(path, m_content, m_options); }

private:
    ForecastContent m_content;
    WriteOptions m_options;
};

} // namespace forecastwriter
