/*
 * Builds an in-memory forecast file for the signal tests: the cases start from the complete
 * example row, and single values are then reset through the returned reference.
 */
#include "SignalFixture.h"

using forecastwriter::ForecastFixture;
using forecastwriter::StatRow;

namespace signalfixture {

StatRow& addExampleRow(ForecastFixture& fixture, int id, QDate date, const std::string& sign) {
    StatRow& row = fixture.addStat(id, date, 1.7, sign);
    row.dailyProfit = 0.01;
    row.avgProfit = 0.02;
    row.avgLoss = -0.012;
    row.hitRatio = 0.5;
    return row;
}

ForecastFixture signalFixture() {
    ForecastFixture fixture;
    fixture.addAllNames();

    addExampleRow(fixture, 1, kFriday, "Buy");
    for (QDate older : {kFriday.addDays(-2), kFriday.addDays(-1)}) {
        StatRow& row = fixture.addStat(1, older, 1.5, "S");
        row.dailyProfit = -0.03;
        row.avgProfit = 0.05;
    }
    addExampleRow(fixture, 4, kThursday, "S");
    addExampleRow(fixture, 6, kSaturday, "B");
    // This older row has a Close, so code that passed over the Null in the newest row would pick
    // up 1.2 here instead of reporting the gap.
    fixture.addStat(8, kThursday, 1.2, "S");
    addExampleRow(fixture, 8, kFriday, "B").close.reset();
    addExampleRow(fixture, 13, kFriday, "B");
    addExampleRow(fixture, 19, kSunday, "buy");
    addExampleRow(fixture, 20, kFriday, "B").avgLoss.reset();
    return fixture;
}

} // namespace signalfixture
