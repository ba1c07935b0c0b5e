#pragma once

// A demo forecast file: 24 instruments with a simulated trading record that is
// consistent in itself, the same for the same seed on any machine.

#include "tools/demo/ForecastWriter.h"

#include <cstdint>
#include <span>

namespace forecastwriter {

/// An instrument of the demo file: its display name, the level its close starts from,
/// the decimals its closes are quoted with and its daily volatility (a fraction).
struct DemoInstrument {
    int id;
    const char* name;
    double startClose;
    int decimals;
    double volatility;
};

/// The 24 instruments in id order.
std::span<const DemoInstrument> demoInstruments();

struct DemoOptions {
    std::uint64_t seed = 1;
    /// The date of the newest row; it is always written, whatever its weekday. The rows
    /// before it fall on Monday to Friday.
    QDate newest = QDate::currentDate();
    int years = 3;       ///< history length in calendar years before `newest`
    int tradingDays = 0; ///< when above 0, exactly this many rows per instrument instead
    std::optional<std::string> verNo = "1.000";
};

/// The trading dates of one instrument, oldest first.
std::vector<QDate> demoTradingDates(const DemoOptions& options);

/// The demo rows. Per instrument and day: the close follows a random walk; the signal
/// of a day is the position held from that close to the next; DailyProfit is the position
/// (+1 BUY, -1 SELL) of the day before times the change of the close; TotalProfit sums the
/// winning days and TotalLoss the losing ones (negative), NetProfit = TotalProfit +
/// TotalLoss; TotalDeal counts the signal changes; HitRatio = winning days / days
/// traded, DealRatio = deals / days traded, PosTrdRatio = deals closed with a profit /
/// deals, ProfitPct = NetProfit / first close; AvgProfit, AvgLoss, MaxProfit and MaxLoss
/// over the winning and losing days (losses negative, 0 before the first). Money values
/// are rounded to four decimals, ratios to four. Stat rows are ordered by date, then id.
ForecastContent generateDemo(const DemoOptions& options);

} // namespace forecastwriter
