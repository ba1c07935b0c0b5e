/*
 * Builds a small forecast database in memory and writes it out as a Jet 3 file, so that tests can
 * query rows they know. The figures of a statistics row are computed from its close, so an
 * expected value follows from the row and the column alone. Rows are listed out of order, so a
 * query gives them in order only if it really sorts. Content the writer refuses becomes a test
 * failure, and the print functions make failed comparisons readable.
 */
#include "JetFiles.h"

#include <QDate>
#include <gtest/gtest.h>

namespace qrxtest {

namespace {

using jetw::Cell;
using jetw::ColumnType;

// Jet counts days from 30 December 1899: 8 March 2024 is 45359.
double day(int y, int m, int d) {
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

// Fills four cells and thirteen figures, matching the seventeen columns of stat in order. Close
// 101 gives 1010 to 1022.
std::vector<Cell> statRow(int id, double date, double close, const char* sign) {
    std::vector<Cell> row{std::int64_t(id), jetw::DateTime{date}, close, std::string(sign)};
    // DailyProfit .. AvgLoss: values that tell rows apart.
    for (int i = 0; i < 13; ++i)
        row.push_back(close * 10 + i);
    return row;
}

} // namespace

QString realFile(const char* name) {
    return QStringLiteral(QRX_JET3_DIR "/") + QLatin1String(name);
}

jetw::DatabaseContent forecastContent() {
    jetw::Table stat{"stat", {}, {}, {}};
    stat.columns = {{"id", ColumnType::Long},
                    {"Date", ColumnType::DateTime},
                    {"Close", ColumnType::Double},
                    {"Sign", ColumnType::Text, 10}};
    for (const char* name :
         {"DailyProfit", "NetProfit", "TotalProfit", "TotalLoss", "TotalDeal", "ProfitPct",
          "HitRatio", "PosTrdRatio", "DealRatio", "MaxProfit", "MaxLoss", "AvgProfit", "AvgLoss"})
        stat.columns.push_back({name, ColumnType::Double});
    const double newest = day(2024, 3, 8) + 14.5 / 24; // 14:30
    // 101 stands before 102 on the same date; tests rely on that order.
    stat.rows = {
        statRow(1, day(2024, 3, 4), 104, "B"), statRow(2, day(2024, 3, 2), 202, "S"),
        statRow(1, day(2024, 3, 1), 101, "S"), statRow(1, day(2024, 3, 3), 103, "B"),
        statRow(1, day(2024, 3, 1), 102, "S"), statRow(2, day(2024, 3, 1), 201, "B"),
        statRow(1, newest, 108, "Buy"),        statRow(1, day(2024, 3, 5), 105, "S"),
        statRow(1, day(2024, 3, 7), 107, "B"), statRow(1, day(2024, 3, 6), 106, "b"),
        statRow(2, day(2024, 3, 3), 203, "S"),
    };

    jetw::Table advice{
        "advice",
        {{"id", ColumnType::Long}, {"Advice", ColumnType::Text, 255}, {"sortnr", ColumnType::Long}},
        {{std::int64_t(1), std::string("third"), std::int64_t(3)},
         {std::int64_t(1), std::string("first"), std::int64_t(1)},
         {std::int64_t(2), std::string("other"), std::int64_t(1)},
         {std::int64_t(1), std::string("second"), std::int64_t(2)}},
        {}};

    jetw::Table names{
        "IDname",
        {{"id", ColumnType::Long}, {"Name", ColumnType::Text, 50}},
        {{std::int64_t(2), std::string("US$-JPY")}, {std::int64_t(1), std::string("US$-DEM")}},
        {{"IDIDX", {"id"}, false, true}}};

    jetw::Table version{"Version", {{"VerNo", ColumnType::Text, 10}}, {{std::string("1.000")}}, {}};
    return {{stat, advice, names, version}};
}

// FAIL needs a void function and leaves only this one, so the caller runs on.
void writeFile(const QString& path, const jetw::DatabaseContent& content) {
    try {
        jetw::writeJet3(path.toStdString(), content);
    } catch (const std::exception& e) {
        FAIL() << "the Jet writer refused the content: " << e.what();
    }
}

} // namespace qrxtest

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(QLatin1String(", ")).toStdString() << '}';
}

// The kind goes first, so values that differ only in kind can be told apart in a failure message.
void qrx::PrintTo(const Value& v, std::ostream* os) {
    *os << int(v.kind()) << ':' << v.toDisplayString().toStdString();
}
