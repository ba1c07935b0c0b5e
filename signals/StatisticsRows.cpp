#include "signals/StatisticsRows.h"

#include "core/DbError.h"
#include "forecast/RowSource.h"

#include <cmath>

namespace qrx {

namespace {

int statisticsColumn(const RowSource& rows, const char* name) {
    const int column = rows.columnIndex(QLatin1String(name));
    if (column < 0)
        throw DbError(
            QStringLiteral("The statistics rows have no column %1.").arg(QLatin1String(name)));
    return column;
}

// Rows are numbered from 1 in the query's order (oldest first), as a reader counts them.
QString statisticsRowName(int row) {
    return QStringLiteral("statistics row %1").arg(row + 1);
}

QDate dateOf(const Value& value, int row) {
    if (value.kind() != Value::Kind::DateTime)
        throw DbError(QStringLiteral("Date of %1 is not a date: \"%2\".")
                          .arg(statisticsRowName(row), value.toDisplayString()));
    const QDate date = value.toDate();
    if (!date.isValid())
        throw DbError(QStringLiteral("Date of %1 is out of range (%2 days).")
                          .arg(statisticsRowName(row))
                          .arg(value.toJetDateTime().days));
    return date;
}

// Named only when it is wrong: a board reads some 60,000 of these at a time.
QString netProfitPlace(int row, QDate date) {
    return QStringLiteral("NetProfit of %1 (%2)")
        .arg(statisticsRowName(row), date.toString(Qt::ISODate));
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

std::optional<double> finiteNumber(const Value& value) {
    if (!value.isNumeric())
        return std::nullopt;
    const double number = value.toDouble();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

} // namespace

StatisticsRows readStatisticsRows(const RowSource& rows) {
    const int dateColumn = statisticsColumn(rows, "Date");
    const int closeColumn = statisticsColumn(rows, "Close");
    const int signColumn = statisticsColumn(rows, "Sign");
    const int dailyColumn = statisticsColumn(rows, "DailyProfit");
    const int netProfitColumn = statisticsColumn(rows, "NetProfit");
    StatisticsRows result;
    StatisticsGaps& gaps = result.gaps;
    const int count = rows.rowCount();
    result.rows.reserve(std::size_t(count));
    gaps.rowsRead = count;
    for (int row = 0; row < count; ++row) {
        const Value date = rows.value(row, dateColumn);
        if (date.isNull()) {
            ++gaps.withoutDate;
            continue;
        }
        StatisticsRow statistics;
        statistics.date = dateOf(date, row);
        const Value netProfit = rows.value(row, netProfitColumn);
        if (netProfit.isNull())
            ++gaps.withoutNetProfit;
        else
            statistics.netProfit = netProfitOf(netProfit, row, statistics.date);
        statistics.close = finiteNumber(rows.value(row, closeColumn));
        if (!statistics.close)
            ++gaps.withoutClose;
        statistics.dailyProfit = finiteNumber(rows.value(row, dailyColumn));
        const Value sign = rows.value(row, signColumn);
        const QString signText = sign.isNull() ? QString() : sign.toText();
        if (signText.isEmpty())
            ++gaps.withoutSign;
        statistics.direction = signalDirection(signText);
        result.rows.push_back(statistics);
    }
    return result;
}

} // namespace qrx
