/*
 * Keeps the statistics grid's layout in one constant table and derives from it the field names,
 * the number formats per window and the query's select list. A column's index in the table is its
 * grid position, while selectPosition gives its separate place in the query, so the two orders can
 * differ. References and pointers handed out lead into the table itself and stay valid for the
 * whole run.
 */
#include "core/StatisticsColumns.h"

#include <algorithm>

namespace qrx {

namespace {

using Style = StatisticChartStyle;

constexpr const char* kShortDate = "Short Date";
constexpr const char* kFixed = "Fixed";
constexpr const char* kStandard = "Standard";
constexpr const char* kPercent = "Percent";
constexpr const char* kGeneral = "General Number";
constexpr const char* kFour = kFourDecimalFormat;
constexpr const char* kPlain = "";

constexpr int kWidth = 1000;
constexpr int kWideWidth = 1200; // PosTrdRatio's header needs the room

// field, select position, blank before, blank after, left-aligned, width,
// Cur, Indx, Nyse1/Nasdaq1 formats, chart style
constexpr std::array<StatisticsColumn, kStatisticsColumnCount> kColumns{{
    {"Date", 0, false, true, false, kWidth, kShortDate, kShortDate, kShortDate, Style::Refused},
    {"Close", 1, false, true, false, kWidth, kFixed, kFixed, kFour, Style::Line},
    {"Sign", 2, false, false, true, kWidth, kFixed, kStandard, kStandard, Style::Refused},
    {"DailyProfit", 3, true, true, false, kWidth, kFixed, kFixed, kFour, Style::Bars},
    {"NetProfit", 4, false, false, false, kWidth, kFixed, kFixed, kFour, Style::Bars},
    {"TotalProfit", 5, false, false, false, kWidth, kFixed, kFixed, kFour, Style::Line},
    // The currency window's layout has no format here: the grid shows the plain number.
    {"TotalLoss", 6, false, false, false, kWidth, kPlain, kFixed, kFour, Style::Line},
    {"ProfitPct", 8, false, false, false, kWidth, kPercent, kPercent, kPercent, Style::Area},
    {"TotalDeal", 7, false, false, false, kWidth, kGeneral, kGeneral, kGeneral, Style::Line},
    {"HitRatio", 9, false, true, false, kWidth, kPercent, kPercent, kPercent, Style::Line},
    {"DealRatio", 11, false, true, false, kWidth, kPercent, kPercent, kPercent, Style::Line},
    {"PosTrdRatio", 10, false, false, false, kWideWidth, kPercent, kPercent, kPercent, Style::Line},
    {"AvgProfit", 14, false, false, false, kWidth, kFixed, kFixed, kFour, Style::Bars},
    {"AvgLoss", 15, false, false, false, kWidth, kFixed, kFixed, kFour, Style::Bars},
    {"MaxProfit", 12, false, false, false, kWidth, kFixed, kFixed, kFour, Style::Bars},
    {"MaxLoss", 13, false, false, false, kWidth, kFixed, kFixed, kFour, Style::Bars},
}};

// Both stock windows share one format, which is also the result for a value outside the
// enumerators.
const char* formatIn(const StatisticsColumn& column, MarketKind window) {
    switch (window) {
    case MarketKind::Cur:
        return column.currencyFormat;
    case MarketKind::Indx:
        return column.indexFormat;
    case MarketKind::Nyse1:
    case MarketKind::Nasdaq1:
        break;
    }
    return column.stockFormat;
}

} // namespace

const std::array<StatisticsColumn, kStatisticsColumnCount>& statisticsColumns() {
    return kColumns;
}

QStringList statisticsDataFields() {
    QStringList fields;
    for (const StatisticsColumn& column : kColumns)
        fields << QString::fromLatin1(column.dataField);
    return fields;
}

QString statisticsNumberFormat(int column, MarketKind window) {
    // The check comes before the cast to an unsigned index, which would turn -1 into a huge
    // number. An empty result therefore means either no such column or the plain display, as for
    // column 6 in Cur.
    if (column < 0 || column >= kStatisticsColumnCount)
        return QString();
    return QString::fromLatin1(formatIn(kColumns[std::size_t(column)], window));
}

std::vector<int> fourDecimalColumns(MarketKind window) {
    std::vector<int> columns;
    for (int c = 0; c < kStatisticsColumnCount; ++c) {
        // Compares the characters, not the pointers. For a stock window this collects columns 1, 3
        // to 6 and 12 to 15.
        if (statisticsNumberFormat(c, window) == QLatin1String(kFourDecimalFormat))
            columns.push_back(c);
    }
    return columns;
}

QString statisticsSelectList() {
    // The select positions must be exactly 0 to 15, each used once: a duplicate would leave
    // another slot null, and the second loop dereferences every slot.
    std::array<const StatisticsColumn*, kStatisticsColumnCount> inSelectOrder{};
    // Grid column 7, ProfitPct, lands in slot 8, and grid column 8, TotalDeal, in slot 7.
    for (const StatisticsColumn& column : kColumns)
        inSelectOrder[std::size_t(column.selectPosition)] = &column;
    QStringList items;
    for (const StatisticsColumn* column : inSelectOrder) {
        QString item = QString::fromLatin1(column->dataField);
        // The blanks belong to the item, so the join adds bare commas: the list runs "Close ,Sign,
        // DailyProfit ,NetProfit".
        if (column->blankBeforeInSelect)
            item.prepend(u' ');
        if (column->blankAfterInSelect)
            item.append(u' ');
        items << item;
    }
    return items.join(u',');
}

const StatisticsColumn* statisticsColumnNamed(const QString& dataField) {
    const auto found = std::find_if(kColumns.begin(), kColumns.end(), [&](const auto& column) {
        return dataField == QLatin1String(column.dataField);
    });
    // Points into the constant table, so the caller owns nothing and must not delete it.
    return found == kColumns.end() ? nullptr : &*found;
}

} // namespace qrx
