#include "support/MarketForecastFile.h"

#include "jetwriter/JetWriter.h"

namespace {

double jetDays(QDate date) {
    return QDate(1899, 12, 30).daysTo(date);
}

jetw::Table statTable(int rows, QDate first) {
    jetw::Table table{"stat",
                      {{"id", jetw::ColumnType::Long}, {"Date", jetw::ColumnType::DateTime}}};
    for (const char* name : {"Close", "Sign", "DailyProfit", "NetProfit", "TotalProfit",
                             "TotalLoss", "TotalDeal", "ProfitPct", "HitRatio", "PosTrdRatio",
                             "DealRatio", "MaxProfit", "MaxLoss", "AvgProfit", "AvgLoss"}) {
        const bool text = std::string(name) == "Sign";
        table.columns.push_back(
            {name, text ? jetw::ColumnType::Text : jetw::ColumnType::Double, 10});
    }
    for (int id = 1; id <= 24; ++id) {
        for (int day = rows - 1; day >= 0; --day) {
            std::vector<jetw::Cell> row{std::int64_t(id),
                                        jetw::DateTime{jetDays(first.addDays(day))},
                                        id + day / 100.0, std::string(day % 2 ? "S" : "B")};
            for (int c = 0; c < 13; ++c)
                row.push_back(c == 3 ? -0.25 : c == 6 ? 0.55 : 0.01 * (c + 1) * (day + 1));
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

} // namespace

QString adviceLine(int id, int sortnr) {
    return QStringLiteral("Advice %1 line %2").arg(id).arg(sortnr);
}

void writeMarketForecastFile(const QString& path, int rows, QDate first) {
    jetw::DatabaseContent content;
    content.tables.push_back(statTable(rows, first));

    jetw::Table advice{"advice",
                       {{"id", jetw::ColumnType::Long},
                        {"Advice", jetw::ColumnType::Text, 120},
                        {"sortnr", jetw::ColumnType::Long}}};
    jetw::Table names{"IDname",
                      {{"id", jetw::ColumnType::Long}, {"Name", jetw::ColumnType::Text, 40}},
                      {},
                      {{"IDIDX", {"id"}, true, true}}};
    for (int id = 1; id <= 24; ++id) {
        for (int sortnr : {3, 1, 2})
            advice.rows.push_back(
                {std::int64_t(id), adviceLine(id, sortnr).toStdString(), std::int64_t(sortnr)});
        names.rows.push_back({std::int64_t(id), "Instrument " + std::to_string(id)});
    }
    content.tables.push_back(std::move(advice));
    content.tables.push_back(std::move(names));
    content.tables.push_back(
        {"Version", {{"VerNo", jetw::ColumnType::Text, 10}}, {{std::string("1.000")}}});
    jetw::writeJet3(path.toStdString(), content);
}
