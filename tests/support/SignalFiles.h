#pragma once

#include "tools/demo/ForecastWriter.h"

#include <QDate>
#include <map>
#include <string>

/// A forecast file of all 24 instruments whose signals a test spells out: instrument id N
/// gets one row per letter of its signs (the default for ids not given), on consecutive
/// days from `first`, closing at 1.5 + 0.01 × day. Every row has DailyProfit 0.01,
/// AvgProfit 0.02, AvgLoss -0.012 and HitRatio 0.55, so a BUY row's stop profit lies 0.03
/// above its close and its stop loss 0.022 below (for SELL the other way round).
forecastwriter::ForecastFixture signalFile(QDate first, const std::string& defaultSigns,
                                           const std::map<int, std::string>& signsById = {});

/// The example: the start-up file has every signal BUY for two days but Coca
/// Cola's (13) and Microsoft's (24), SELL; the next file adds a day on which DAX 40 (6)
/// turns to SELL and those two to BUY.
forecastwriter::ForecastFixture threeTurnsBefore(QDate first);
forecastwriter::ForecastFixture threeTurnsAfter(QDate first);
