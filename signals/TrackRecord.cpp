#include "signals/TrackRecord.h"

#include <algorithm>
#include <limits>

namespace qrx {

std::vector<double> netProfitAsOf(std::span<const StatisticsRow> rows) {
    std::vector<double> netProfit(rows.size());
    double known = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].netProfit)
            known = *rows[i].netProfit;
        netProfit[i] = known;
    }
    return netProfit;
}

std::vector<SignalPeriod> signalPeriods(std::span<const StatisticsRow> rows,
                                        std::span<const double> netProfit) {
    std::vector<SignalPeriod> periods;
    std::size_t start = 0;
    while (start < rows.size()) {
        std::size_t end = start;
        while (end + 1 < rows.size() && rows[end + 1].direction == rows[start].direction)
            ++end;
        const double before = start == 0 ? 0.0 : netProfit[start - 1];
        periods.push_back({rows[start].direction, start, end, netProfit[end] - before});
        start = end + 1;
    }
    return periods;
}

NetProfitDrawdowns netProfitDrawdowns(std::span<const StatisticsRow> rows) {
    NetProfitDrawdowns drawdowns;
    drawdowns.belowPeak.reserve(rows.size());
    std::optional<std::size_t> peakRow;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const auto& netProfit = rows[row].netProfit;
        if (!netProfit) {
            drawdowns.belowPeak.push_back(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        if (!peakRow || *netProfit > *rows[*peakRow].netProfit)
            peakRow = row;
        const double peak = *rows[*peakRow].netProfit;
        const double depth = peak - *netProfit;
        drawdowns.belowPeak.push_back(*netProfit - peak);
        drawdowns.current = depth;
        if (depth > 0 && (!drawdowns.deepest || depth > drawdowns.deepest->depth))
            drawdowns.deepest = NetProfitDrawdowns::Deepest{depth, *peakRow, row, std::nullopt};
    }
    if (auto& deepest = drawdowns.deepest) {
        const double peak = *rows[deepest->peakRow].netProfit;
        for (std::size_t row = deepest->troughRow + 1; row < rows.size(); ++row)
            if (rows[row].netProfit && *rows[row].netProfit >= peak) {
                deepest->recoveryRow = row;
                break;
            }
    }
    return drawdowns;
}

std::optional<TrackRecord> trackRecord(std::span<const StatisticsRow> rows) {
    if (rows.empty())
        return std::nullopt;
    const std::vector<double> netProfit = netProfitAsOf(rows);
    const std::vector<SignalPeriod> periods = signalPeriods(rows, netProfit);

    TrackRecord track;
    const SignalPeriod& current = periods.back();
    track.direction = current.direction;
    track.since = rows[current.firstRow].date;
    track.ageRows = int(current.lastRow - current.firstRow + 1);

    double resultSum = 0;
    for (std::size_t i = 0; i + 1 < periods.size(); ++i) {
        if (periods[i].direction != track.direction)
            continue;
        ++track.record.periods;
        if (periods[i].result > 0)
            ++track.record.profitable;
        resultSum += periods[i].result;
    }
    if (track.record.periods > 0)
        track.record.meanResult = resultSum / track.record.periods;

    const NetProfitDrawdowns drawdowns = netProfitDrawdowns(rows);
    track.maxDrawdown = drawdowns.deepest ? drawdowns.deepest->depth : 0;
    track.currentDrawdown = drawdowns.current;
    return track;
}

} // namespace qrx
