#pragma once

// A small forecast file for the signal panel tests: a handful of instruments whose newest
// row is the worked example (C 1.7, D 0.01, P 0.02, L -0.012, H 0.5), with the cases the
// panel must get right stored in it.

#include "tools/demo/ForecastWriter.h"

#include <QDate>

namespace signalfixture {

inline const QDate kFriday(1997, 7, 18);
inline const QDate kThursday(1997, 7, 17);
inline const QDate kSaturday(1997, 7, 19);
inline const QDate kSunday(1997, 7, 20);

/// A row of the worked example for an instrument, date and sign.
forecastwriter::StatRow& addExampleRow(forecastwriter::ForecastFixture& fixture, int id, QDate date,
                                       const std::string& sign);

/// All 24 names, and statistics rows for:
///  - 1 (Cur): BUY on Friday, stored before two older SELL rows with other values;
///  - 4 (Cur, " 16PM EDT "): SELL on Thursday;
///  - 6 (Indx): BUY on Saturday;
///  - 8 (Indx): newest row with a Null Close;
///  - 13 (Nyse1): BUY on Friday;
///  - 19 (Nasdaq1): a lower-case "buy" on Sunday;
///  - 20 (Nasdaq1): BUY on Friday with a Null AvgLoss.
/// Every other id has no rows.
forecastwriter::ForecastFixture signalFixture();

} // namespace signalfixture
