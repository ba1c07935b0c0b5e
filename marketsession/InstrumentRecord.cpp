#include "marketsession/InstrumentRecord.h"

#include "core/InstrumentCatalogue.h"
#include "forecast/ForecastSession.h"
#include "marketsession/InstrumentRows.h"
#include "marketsession/MarketSession.h"
#include "signals/TrackRecord.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qrx {

namespace {

std::vector<RecordPeriod> periodsOf(const std::vector<StatisticsRow>& rows,
                                    const std::vector<double>& netProfit) {
    std::vector<RecordPeriod> periods;
    double total = 0;
    for (const SignalPeriod& signal : signalPeriods(rows, netProfit)) {
        const std::size_t start = signal.firstRow;
        const std::size_t end = signal.lastRow;
        RecordPeriod period;
        period.direction = signal.direction;
        period.firstRow = int(start);
        period.lastRow = int(end);
        period.first = rows[start].date;
        period.last = rows[end].date;
        period.tradingDays = int(end - start + 1);
        period.closeBefore = rows[start == 0 ? 0 : start - 1].close;
        period.closeAtEnd = rows[end].close;
        period.result = signal.result;
        if (period.closeBefore && *period.closeBefore != 0)
            period.resultPercent = period.result / std::fabs(*period.closeBefore) * 100.0;
        const double before = start == 0 ? 0.0 : netProfit[start - 1];
        const auto [lowest, highest] = std::minmax_element(netProfit.begin() + qsizetype(start),
                                                           netProfit.begin() + qsizetype(end) + 1);
        period.best = *highest - before;
        period.worst = *lowest - before;
        total += period.result;
        period.runningTotal = total;
        periods.push_back(period);
    }
    if (!periods.empty())
        periods.back().open = true;
    return periods;
}

std::vector<RecordYear> yearsOf(const std::vector<StatisticsRow>& rows) {
    std::vector<RecordYear> years;
    for (const StatisticsRow& row : rows) {
        if (years.empty() || years.back().year != row.date.year())
            years.push_back(RecordYear{row.date.year(), {}, 0});
        if (!row.dailyProfit)
            continue;
        auto& month = years.back().months[std::size_t(row.date.month() - 1)];
        month = month.value_or(0) + *row.dailyProfit;
        years.back().total += *row.dailyProfit;
    }
    return years;
}

std::vector<double> holdingOf(const std::vector<StatisticsRow>& rows) {
    std::vector<double> holding;
    holding.reserve(rows.size());
    std::optional<double> firstClose;
    for (const StatisticsRow& row : rows) {
        if (!firstClose && row.close)
            firstClose = row.close;
        holding.push_back(row.close && firstClose ? *row.close - *firstClose
                                                  : std::numeric_limits<double>::quiet_NaN());
    }
    return holding;
}

std::optional<RecordDrawdown> deepestDrawdownOf(const std::vector<StatisticsRow>& rows,
                                                const NetProfitDrawdowns& drawdowns) {
    const auto& deepest = drawdowns.deepest;
    if (!deepest)
        return std::nullopt;
    RecordDrawdown drawdown{deepest->depth, rows[deepest->peakRow].date,
                            rows[deepest->troughRow].date, std::nullopt};
    if (deepest->recoveryRow)
        drawdown.recoveryDays = int(*deepest->recoveryRow - deepest->troughRow);
    return drawdown;
}

RecordFigures recordFiguresOf(const InstrumentRecord& record, const std::vector<double>& netProfit,
                              const NetProfitDrawdowns& drawdowns) {
    RecordFigures figures;
    if (record.rows.empty())
        return figures;
    figures.netResult = netProfit.back();
    for (auto it = record.holding.rbegin(); it != record.holding.rend(); ++it)
        if (!std::isnan(*it)) {
            figures.holding = *it;
            break;
        }

    double wins = 0;
    double losses = 0;
    int winCount = 0;
    int lossCount = 0;
    int winning = 0;
    int losing = 0;
    double sum = 0;
    for (const RecordPeriod& period : record.periods) {
        if (period.open)
            continue;
        ++figures.periods;
        sum += period.result;
        if (period.result > 0) {
            ++figures.profitable;
            wins += period.result;
            ++winCount;
            ++winning;
            losing = 0;
        } else if (period.result < 0) {
            losses += period.result;
            ++lossCount;
            ++losing;
            winning = 0;
        } else {
            winning = losing = 0;
        }
        figures.longestWinningStreak = std::max(figures.longestWinningStreak, winning);
        figures.longestLosingStreak = std::max(figures.longestLosingStreak, losing);
    }
    if (figures.periods > 0) {
        figures.profitableShare = 100.0 * figures.profitable / figures.periods;
        figures.expectancy = sum / figures.periods;
    }
    if (lossCount > 0)
        figures.profitFactor = wins / -losses;
    if (winCount > 0)
        figures.meanWin = wins / winCount;
    if (lossCount > 0)
        figures.meanLoss = losses / lossCount;
    figures.deepestDrawdown = deepestDrawdownOf(record.rows, drawdowns);
    figures.currentDrawdown = drawdowns.current;
    return figures;
}

QString rowsWord(int count) {
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(count);
}

} // namespace

InstrumentRecord instrumentRecord(StatisticsRows rows, qint16 id, QString name) {
    InstrumentRecord record;
    record.id = id;
    record.name = std::move(name);
    record.gaps = rows.gaps;
    record.rows = std::move(rows.rows);
    const std::vector<double> netProfit = netProfitAsOf(record.rows);
    NetProfitDrawdowns drawdowns = netProfitDrawdowns(record.rows);
    record.holding = holdingOf(record.rows);
    record.periods = periodsOf(record.rows, netProfit);
    record.years = yearsOf(record.rows);
    record.figures = recordFiguresOf(record, netProfit, drawdowns);
    record.drawdown = std::move(drawdowns.belowPeak);
    return record;
}

InstrumentRecord instrumentRecord(const std::shared_ptr<const ForecastSession>& session,
                                  const QString& path, qint16 id) {
    instrumentToRead(session, id);
    MarketSession market(session, path);
    market.bindInstrumentData(id);
    StatisticsRows rows = boundStatisticsRows(market);
    market.releaseInstrumentData();
    return instrumentRecord(std::move(rows), id, instrumentName(*session, id));
}

QStringList recordNotes(const InstrumentRecord& record) {
    QStringList notes;
    const StatisticsGaps& gaps = record.gaps;
    if (gaps.rowsRead == 0)
        notes << QStringLiteral("The file holds no statistics rows for this instrument.");
    else if (record.rows.empty())
        notes << QStringLiteral("None of its %1 has a Date.").arg(rowsWord(gaps.rowsRead));
    if (gaps.withoutDate > 0 && !record.rows.empty())
        notes << QStringLiteral("%1 without a Date left out.").arg(rowsWord(gaps.withoutDate));
    if (gaps.withoutNetProfit > 0)
        notes << QStringLiteral("%1 without a NetProfit: no change counted on %2.")
                     .arg(rowsWord(gaps.withoutNetProfit), gaps.withoutNetProfit == 1
                                                               ? QStringLiteral("that day")
                                                               : QStringLiteral("those days"));
    if (gaps.withoutSign > 0)
        notes
            << QStringLiteral("%1 without a Sign counted as SELL.").arg(rowsWord(gaps.withoutSign));
    if (gaps.withoutClose > 0)
        notes << QStringLiteral("%1 without a Close: holding the instrument has no value there.")
                     .arg(rowsWord(gaps.withoutClose));
    if (record.periods.size() == 1)
        notes << QStringLiteral("One period only, still open: no period has closed yet.");
    const auto& deepest = record.figures.deepestDrawdown;
    if (deepest && !deepest->recoveryDays)
        notes << QStringLiteral("The deepest drawdown has not recovered.");
    return notes;
}

} // namespace qrx
