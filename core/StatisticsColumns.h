#pragma once

#include "core/InstrumentCatalogue.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace qrx {

/// How the statistic chart shows a column: refused (with the "no graph" message), as
/// bars, as an area or as a line.
enum class StatisticChartStyle { Refused, Bars, Area, Line };

/// One column of a market window's statistics grid: the STAT field it shows (also its
/// header caption), its place in the grid's query, its look, and how it is charted.
struct StatisticsColumn {
    const char* dataField;
    /// The field's place in the statistics query's select list, which keeps the order
    /// and the blanks the forecast file's queries have always had.
    int selectPosition;
    bool blankBeforeInSelect;
    bool blankAfterInSelect;
    bool leftAligned;
    int widthTwips; ///< once the grid is shown
    /// Number formats once the grid is shown, by window: `Cur`, `Indx`, and the two
    /// stock windows `Nyse1` and `Nasdaq1`. Empty: the grid's plain display.
    const char* currencyFormat;
    const char* indexFormat;
    const char* stockFormat;
    StatisticChartStyle chartStyle;
};

inline constexpr int kStatisticsColumnCount = 16;

/// The sixteen columns in grid order.
const std::array<StatisticsColumn, kStatisticsColumnCount>& statisticsColumns();

/// The data field of every column in grid order.
QStringList statisticsDataFields();

/// A column's number format in a window, empty for the plain display.
QString statisticsNumberFormat(int column, MarketKind window);

/// The four-decimal format that the stock windows' stored layout lacks on some columns:
/// the signal panel sets it there in every refresh cycle.
inline constexpr const char* kFourDecimalFormat = "###0.0000";
/// The columns that show kFourDecimalFormat in a window (none in `Cur` and `Indx`).
std::vector<int> fourDecimalColumns(MarketKind window);

/// The statistics query's select list, "Date ,Close ,Sign, ...", without "Select".
QString statisticsSelectList();

/// The column whose data field is exactly (case included) `dataField`, or nullptr.
const StatisticsColumn* statisticsColumnNamed(const QString& dataField);

} // namespace qrx
