#include "signals/TrackRecord.h"

#include "forecast/Database.h"

#include <algorithm>
#include <cmath>

namespace qrx {

namespace {

int requiredColumn(const RowSource& rows, const char* name) {
    const int column = rows.columnIndex(QLatin1String(name));
    if (column < 0)
        throw DbError(
            QStringLiteral("The statistics rows have no column %1.").arg(QLatin1String(name)));
    return column;
}

// Rows are numbered from 1 in the query's order (oldest first), as a reader counts them.
QString rowName(int row) {
    return QStringLiteral("statistics row %1").arg(row + 1);
}

QDate dateOf(const Value& value, int row) {
    if (value.kind() != Value::Kind::DateTime)
        throw DbError(QStringLiteral("Date of %1 is not a date: \"%2\".")
                          .arg(rowName(row), value.toDisplayString()));
    const QDate date = value.toDate();
    if (!date.isValid())
        throw DbError(QStringLiteral("Date of %1 is out of range (%2 days).")
                          .arg(rowName(row))
                          .arg(value.toJetDateTime().days));
    return date;
}

// Named only when it is wrong: a board reads some 60,000 of these at a time.
QString netProfitPlace(int row, QDate date) {
    return QStringLiteral("NetProfit of %1 (%2)").arg(rowName(row), date.toString(Qt::ISODate));
}

double netProfitOf(const Value& value, int row, QDate date) {
    double number = 0;
    try {
        number = value.toDouble();
    } catch (const DbError& error) {
        throw DbError(netProfitPlace(row, date) + QStringLiteral(" is not a number: ") +
                      error.message());
    }
    if (!std::isfinite(number))
        throw DbError(netProfitPlace(row, date) + QStringLiteral(" is not a finite number."));
    return number;
}

} // namespace

std::optional<TrackRecord> trackRecord(std::span<const TrackRow> rows) {
    if (rows.empty())
        return std::nullopt;

    TrackRecord track;
    // The net profit up to each row: the newest one known by then, 0 before any.
    std::vector<double> netProfitBy(rows.size());
    std::optional<double> peak;
    double known = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const auto& netProfit = rows[i].netProfit) {
            known = *netProfit;
            peak = std::max(peak.value_or(known), known);
            track.maxDrawdown = std::max(track.maxDrawdown, *peak - known);
        }
        netProfitBy[i] = known;
    }
    track.currentDrawdown = peak ? *peak - known : 0;

    std::size_t currentStart = rows.size() - 1;
    while (currentStart > 0 && rows[currentStart - 1].direction == rows.back().direction)
        --currentStart;
    track.direction = rows.back().direction;
    track.since = rows[currentStart].date;
    track.ageRows = int(rows.size() - currentStart);

    // The earlier periods, one run at a time.
    double resultSum = 0;
    std::size_t start = 0;
    while (start < currentStart) {
        std::size_t end = start;
        while (end + 1 < currentStart && rows[end + 1].direction == rows[start].direction)
            ++end;
        if (rows[start].direction == track.direction) {
            const double before = start == 0 ? 0.0 : netProfitBy[start - 1];
            const double result = netProfitBy[end] - before;
            ++track.record.periods;
            if (result > 0)
                ++track.record.profitable;
            resultSum += result;
        }
        start = end + 1;
    }
    if (track.record.periods > 0)
        track.record.meanResult = resultSum / track.record.periods;
    return track;
}

std::vector<TrackRow> trackRows(const RowSource& rows) {
    const int dateColumn = requiredColumn(rows, "Date");
    const int netProfitColumn = requiredColumn(rows, "NetProfit");
    const int signColumn = requiredColumn(rows, "Sign");
    std::vector<TrackRow> result;
    const int count = rows.rowCount();
    result.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        const Value date = rows.value(row, dateColumn);
        if (date.isNull())
            continue;
        TrackRow track;
        track.date = dateOf(date, row);
        const Value netProfit = rows.value(row, netProfitColumn);
        if (!netProfit.isNull())
            track.netProfit = netProfitOf(netProfit, row, track.date);
        const Value sign = rows.value(row, signColumn);
        track.direction = signalDirection(sign.isNull() ? QString() : sign.toText());
        result.push_back(track);
    }
    return result;
}

} // namespace qrx
