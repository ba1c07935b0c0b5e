#pragma once

// IBM's (id 16) track record on eight rows whose periods, months and figures are worked out
// by hand, for the tests of the record without windows, of its window and of qrx-report.
//
//   row  date        close  sign  daily   net profit
//    1   30 Dec 1996   10    B     0.5     0.5
//    2   31 Dec 1996   11    B     1.0     1.5
//    3    2 Jan 1997   12    S    -0.5     1.0
//    4    3 Jan 1997   11    S     1.0     2.0
//    5    6 Jan 1997   10    B    -1.5     0.5
//    6    3 Feb 1997    9    B    -0.5     0.0
//    7    4 Feb 1997   12    S     3.0     3.0
//    8    5 Feb 1997   13    S    -0.25    2.75
//
// Periods: BUY rows 1-2 (began at its own first close 10, result 1.5, 15.00%, best 1.5,
// worst 0.5, total 1.5); SELL rows 3-4 (began at 11, result 2.0 - 1.5 = 0.5, 4.55%, best 0.5,
// worst -0.5, total 2.0); BUY rows 5-6 (began at 11, result -2.0, -18.18%, best -1.5, worst
// -2.0, total 0.0); SELL rows 7-8, open (began at 9, result 2.75, 30.56%, best 3.0, worst
// 2.75, total 2.75).
// Months: December 1996 1.5 (year 1.5); January 1997 -1.0, February 2.25 (year 1.25).
// Figures over the three closed periods: net result 2.75, holding 13 - 10 = 3.0; 3 periods, 2
// profitable (66.67%); profit factor (1.5 + 0.5) / 2.0 = 1.0; mean win 1.0, mean loss -2.0,
// expectancy 0.0; streaks 2 winning, 1 losing. The deepest drawdown is 2.0, from the peak of
// 3 Jan 1997 to the trough of 3 Feb 1997, recovered the next trading day; now 0.25.

#include "tools/demo/ForecastWriter.h"

#include <QDate>

namespace recordfixture {

inline constexpr int kId = 16;

inline forecastwriter::ForecastFixture recordFixture() {
    forecastwriter::ForecastFixture fixture;
    fixture.addAllNames();
    struct Row {
        QDate date;
        double close;
        const char* sign;
        double daily;
        double netProfit;
    };
    const Row rows[] = {
        {QDate(1996, 12, 30), 10, "B", 0.5, 0.5}, {QDate(1996, 12, 31), 11, "B", 1.0, 1.5},
        {QDate(1997, 1, 2), 12, "S", -0.5, 1.0},  {QDate(1997, 1, 3), 11, "S", 1.0, 2.0},
        {QDate(1997, 1, 6), 10, "B", -1.5, 0.5},  {QDate(1997, 2, 3), 9, "B", -0.5, 0.0},
        {QDate(1997, 2, 4), 12, "S", 3.0, 3.0},   {QDate(1997, 2, 5), 13, "S", -0.25, 2.75},
    };
    for (const Row& row : rows) {
        forecastwriter::StatRow& stat = fixture.addStat(kId, row.date, row.close, row.sign);
        stat.dailyProfit = row.daily;
        stat.netProfit = row.netProfit;
        stat.avgProfit = 0.5;
        stat.avgLoss = -0.5;
        stat.hitRatio = 0.5;
    }
    return fixture;
}

} // namespace recordfixture
