/*
 * Generates the rows of a demo forecast file from a seed and a range of dates. For each instrument
 * it simulates closes, derives buy and sell signals from them, and then walks the days once to
 * keep a running trading record, writing one row a day. The rows are collected by day, so the last
 * day can feed the advice lines and the final list comes out by date, then id. Random numbers come
 * from a small generator passed by reference, so the number and order of draws are part of the
 * result: one more draw changes what follows in that stream.
 */
#include "tools/demo/DemoForecast.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

namespace forecastwriter {

namespace {

// The ids run from 1 without gaps and in order; addAdviceLines relies on this when it takes id - 1
// as an index into a day's rows.
constexpr std::array<DemoInstrument, 24> kInstruments{{
    {1, "US$-DEM", 1.70, 4, 0.006},
    {2, "US$-JPY", 115.0, 2, 0.006},
    {3, "GBP-US$", 1.60, 4, 0.005},
    {4, "NZ$-US$", 0.68, 4, 0.007},
    {5, "AU$-US$", 0.75, 4, 0.007},
    {6, "DAX 40", 15500.0, 2, 0.011},
    {7, "FTSE 100", 7600.0, 2, 0.009},
    {8, "S&P 500", 4700.0, 2, 0.010},
    {9, "NZ 40", 11800.0, 2, 0.008},
    {10, "AEX", 780.0, 2, 0.010},
    {11, "All Ordinaries", 7700.0, 2, 0.008},
    {12, "US$-CHF", 0.90, 4, 0.005},
    {13, "Coca Cola", 60.0, 2, 0.012},
    {14, "Philip Morris", 95.0, 2, 0.013},
    {15, "General Electric", 110.0, 2, 0.016},
    {16, "IBM", 160.0, 2, 0.014},
    {17, "Exxon", 105.0, 2, 0.015},
    {18, "Wal-Mart", 60.0, 2, 0.012},
    {19, "Oracle", 110.0, 2, 0.018},
    {20, "3Com", 20.0, 2, 0.025},
    {21, "Cisco", 50.0, 2, 0.016},
    {22, "WorldCom", 30.0, 2, 0.022},
    {23, "Intel", 35.0, 2, 0.020},
    {24, "Microsoft", 85.0, 2, 0.016},
}};

// SplitMix64: tiny, and the same sequence on every platform and library, unlike the
// standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // Steps the state by a fixed odd constant and mixes a copy of it. The unsigned arithmetic
    // wraps modulo 2^64 by definition, which the sequence depends on.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    /// Roughly standard normal: a sum of four uniforms, so no library function is needed.
    double normal() {
        // Four uniforms have mean 2 and variance 4/12; taking off 2 and multiplying by the square
        // root of 3 gives mean 0 and variance 1. The result stays within about 3.46 either way, so
        // even a volatility of 0.025 moves a close by less than 9% a day and the close stays
        // positive.
        const double sum = uniform() + uniform() + uniform() + uniform();
        return (sum - 2.0) * 1.7320508075688772;
    }

private:
    std::uint64_t m_state;
};

// Rounds halves away from zero. decimals must be 0 to 6, the powers in the table: 1.72344 with 4
// becomes 17234 / 10000 = 1.7234.
double roundTo(double value, int decimals) {
    constexpr std::array<double, 7> kPowers{1, 10, 100, 1000, 10000, 100000, 1000000};
    const double scale = kPowers[static_cast<std::size_t>(decimals)];
    return std::round(value * scale) / scale;
}

// Sums are passed through this after each addition, so binary rounding errors don't build up over
// a long record.
double money(double value) {
    return roundTo(value, 4);
}

// Qt counts Monday as 1 and Sunday as 7.
bool isWeekday(QDate date) {
    return date.dayOfWeek() <= Qt::Friday;
}

std::vector<double> simulateCloses(const DemoInstrument& instrument, std::size_t count,
                                   Random& random) {
    std::vector<double> closes(count);
    // The walk starts between 90% and 110% of the listed level, so 1.70 gives a start from 1.53 up
    // to 1.87.
    double close = instrument.startClose * (0.9 + 0.2 * random.uniform());
    for (std::size_t t = 0; t < count; ++t) {
        if (t > 0)
            close *= 1.0 + instrument.volatility * random.normal();
        // Only the stored value is rounded; the walk goes on from the unrounded close, so small
        // moves are not lost to the quoted decimals.
        closes[t] = roundTo(close, instrument.decimals);
    }
    return closes;
}

// The network is right a little more often than not, and holds its position for a few
// days: the signal of day t says whether the close rises to day t + 1.
std::vector<char> simulateSignals(const std::vector<double>& closes, Random& random) {
    std::vector<char> signs(closes.size());
    // Stands for the position before the first day, which is held if day 0 brings no new forecast.
    char previous = random.uniform() < 0.5 ? 'B' : 'S';
    for (std::size_t t = 0; t < closes.size(); ++t) {
        // The last day has no next close to look at, so its direction is a coin toss.
        const bool rises =
            t + 1 < closes.size() ? closes[t + 1] > closes[t] : random.uniform() < 0.5;
        const char truth = rises ? 'B' : 'S';
        // The forecast is right with a chance of 57%, but is taken up on only 45% of the days; on
        // the others the previous sign stays, which makes positions last.
        const char forecast = random.uniform() < 0.57 ? truth : (truth == 'B' ? 'S' : 'B');
        signs[t] = random.uniform() < 0.45 ? forecast : previous;
        previous = signs[t];
    }
    return signs;
}

// The running trading record of one instrument.
struct Record {
    double totalProfit = 0;
    double totalLoss = 0;
    double maxProfit = 0;
    double maxLoss = 0;
    int winningDays = 0;
    int losingDays = 0;
    int deals = 0;
    int profitableDeals = 0;
    double openDeal = 0;

    // Gives 0 while there is nothing to divide by, as on the first day; 2 of 3 gives 0.6667.
    double ratio(int count, int of) const { return of > 0 ? roundTo(double(count) / of, 4) : 0; }
};

// Appends one row to each day in byDay, which must already have an entry for each date. Calls have
// to follow the instruments' id order, as that fixes the order of rows within a day.
void addRecordRows(const DemoInstrument& instrument, const std::vector<QDate>& dates,
                   Random& random, std::vector<std::vector<StatRow>>& byDay) {
    const std::vector<double> closes = simulateCloses(instrument, dates.size(), random);
    const std::vector<char> signs = simulateSignals(closes, random);
    Record record;
    for (std::size_t t = 0; t < dates.size(); ++t) {
        double daily = 0;
        // The first day has no earlier position, so it earns nothing and its totals stay 0.
        if (t > 0) {
            // Yesterday's sign counts, not today's: after an S, a close going from 1.7000 to
            // 1.6950 earns -1 * -0.0050 = 0.0050.
            const double position = signs[t - 1] == 'B' ? 1.0 : -1.0;
            daily = money(position * (closes[t] - closes[t - 1]));
            if (daily > 0) {
                record.totalProfit = money(record.totalProfit + daily);
                record.maxProfit = std::max(record.maxProfit, daily);
                ++record.winningDays;
            } else if (daily < 0) {
                record.totalLoss = money(record.totalLoss + daily);
                record.maxLoss = std::min(record.maxLoss, daily);
                ++record.losingDays;
            }
            // Today's result is added before the change of sign is tested, since the old position
            // runs to today's close. Afterwards the sum starts again at 0 for the new deal.
            record.openDeal += daily;
            if (signs[t] != signs[t - 1]) { // the deal held until today's close ends
                ++record.deals;
                if (record.openDeal > 0)
                    ++record.profitableDeals;
                record.openDeal = 0;
            }
        }
        // Day 0 only opens a position, so day t has t traded days behind it.
        const int daysTraded = static_cast<int>(t);
        const double net = money(record.totalProfit + record.totalLoss);
        StatRow row;
        row.id = instrument.id;
        row.date = jetDays(dates[t]);
        row.close = closes[t];
        row.sign = std::string(1, signs[t]);
        row.dailyProfit = daily;
        row.netProfit = net;
        row.totalProfit = record.totalProfit;
        row.totalLoss = record.totalLoss;
        row.totalDeal = record.deals;
        // A fraction, not a percentage: a net profit of 0.0850 on a first close of 1.7000 gives
        // 0.05.
        row.profitPct = roundTo(net / closes.front(), 6);
        row.hitRatio = record.ratio(record.winningDays, daysTraded);
        row.posTrdRatio = record.ratio(record.profitableDeals, record.deals);
        row.dealRatio = record.ratio(record.deals, daysTraded);
        row.maxProfit = record.maxProfit;
        row.maxLoss = record.maxLoss;
        row.avgProfit =
            record.winningDays > 0 ? money(record.totalProfit / record.winningDays) : 0.0;
        row.avgLoss = record.losingDays > 0 ? money(record.totalLoss / record.losingDays) : 0.0;
        byDay[t].push_back(row);
    }
}

// Builds the text from the newest day's row, so it can run only after addRecordRows has filled
// that day for all instruments. The optional fields read here are all set there.
void addAdviceLines(const DemoInstrument& instrument, const std::vector<StatRow>& newest,
                    const std::vector<QDate>& dates, Random& random,
                    std::vector<AdviceRow>& advice) {
    const StatRow& row = newest[static_cast<std::size_t>(instrument.id - 1)];
    const bool buy = row.sign == "B";
    const std::vector<QString> lines = {
        QStringLiteral("%1: network forecast for the next trading day.").arg(instrument.name),
        QStringLiteral("Basic signal: %1 at a close of %2.")
            .arg(buy ? "BUY" : "SELL")
            .arg(*row.close, 0, 'f', instrument.decimals),
        QStringLiteral("Hit ratio %1% over %2 trading days since %3.")
            .arg(*row.hitRatio * 100, 0, 'f', 2)
            .arg(dates.size() - 1)
            .arg(dates.front().toString(Qt::ISODate)),
        QStringLiteral("Net profit to date: %1 (%2% of the first close).")
            .arg(*row.netProfit, 0, 'f', 4)
            .arg(*row.profitPct * 100, 0, 'f', 2),
        QStringLiteral("Place the stop levels below for the current period."),
    };
    // Takes the first three, four or five lines; sort numbers start at 1. One draw is made per
    // instrument.
    const std::size_t count = 3 + random.next() % 3;
    for (std::size_t i = 0; i < count; ++i)
        advice.push_back(AdviceRow{instrument.id, lines[i].toStdString(), int(i) + 1});
}

} // namespace

std::span<const DemoInstrument> demoInstruments() {
    return kInstruments;
}

// Collects dates backwards from the day before the newest, then turns them round and adds the
// newest, which thus skips the weekday test.
std::vector<QDate> demoTradingDates(const DemoOptions& options) {
    std::vector<QDate> dates;
    QDate day = options.newest.addDays(-1);
    if (options.tradingDays > 0) {
        // One fewer than asked, as the newest date is added at the end. For 3 days up to Monday 20
        // May 2024 this finds the 17th and 16th, giving 16, 17, 20.
        while (static_cast<int>(dates.size()) < options.tradingDays - 1) {
            if (isWeekday(day))
                dates.push_back(day);
            day = day.addDays(-1);
        }
    } else {
        const QDate first = options.newest.addYears(-options.years);
        // The anniversary itself is left out: three years up to 17 May 2024 start on 18 May 2021.
        for (; day > first; day = day.addDays(-1))
            if (isWeekday(day))
                dates.push_back(day);
    }
    std::reverse(dates.begin(), dates.end());
    dates.push_back(options.newest);
    return dates;
}

ForecastContent generateDemo(const DemoOptions& options) {
    const std::vector<QDate> dates = demoTradingDates(options);
    std::vector<std::vector<StatRow>> byDay(dates.size());
    ForecastContent content;
    content.verNo = options.verNo;

    // Advice has its own stream, so a change to the advice text or its draws leaves the trading
    // records as they are.
    Random adviceRandom(options.seed ^ 0xAD71CEULL);
    for (const DemoInstrument& instrument : kInstruments) {
        // One stream per instrument, so an instrument's record depends on the seed alone.
        Random random(options.seed * 0x100000001B3ULL + static_cast<std::uint64_t>(instrument.id));
        addRecordRows(instrument, dates, random, byDay);
        content.names.push_back(NameRow{instrument.id, instrument.name});
    }
    // A second loop, because the newest day is complete only after the first has handled every
    // instrument.
    for (const DemoInstrument& instrument : kInstruments)
        addAdviceLines(instrument, byDay.back(), dates, adviceRandom, content.advice);

    content.stats.reserve(dates.size() * kInstruments.size());
    // Days run from oldest to newest and each holds its rows by id, so joining them gives the
    // promised order without a sort.
    for (auto& day : byDay)
        for (auto& row : day)
            content.stats.push_back(std::move(row));
    return content;
}

} // namespace forecastwriter
