#include "marketsession/InstrumentRecord.h"

#include "core/DbError.h"
#include "core/InstrumentCatalogue.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "forecast/RowSource.h"
#include "marketsession/MarketSession.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace qrx {

namespace {

int recordColumn(const RowSource& rows, const char* name) {
    const int column = rows.columnIndex(QLatin1String(name));
    if (column < 0)
        throw DbError(
            QStringLiteral("The statistics rows have no column %1.").arg(QLatin1String(name)));
    return column;
}

QString recordRowName(int row) {
    return QStringLiteral("statistics row %1").arg(row + 1);
}

std::optional<double> finiteNumber(const Value& value) {
    if (value.isNull() || !value.isNumeric())
        return std::nullopt;
    const double number = value.toDouble();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

QDate recordDate(const Value& value, int row) {
    const QDate date = value.kind() == Value::Kind::DateTime ? value.toDate() : QDate();
    if (!date.isValid())
        throw DbError(QStringLiteral("Date of %1 is not a date: \"%2\".")
                          .arg(recordRowName(row), value.toDisplayString()));
    return date;
}

double recordNetProfit(const Value& value, int row, QDate date) {
    const auto number = finiteNumber(value);
    if (!number)
        throw DbError(
            QStringLiteral("NetProfit of %1 (%2) is not a finite number: \"%3\".")
                .arg(recordRowName(row), date.toString(Qt::ISODate), value.toDisplayString()));
    return *number;
}

QString recordInstrumentName(Recordset& names, qint16 id) {
    names.seek(QStringLiteral("="), id);
    if (names.noMatch() || !names.hasCurrentRow())
        return QString();
    const Value name = names.value(QStringLiteral("Name"));
    return name.isNull() ? QString() : name.toText();
}

std::vector<RecordPeriod> periodsOf(const std::vector<RecordRow>& rows) {
    std::vector<RecordPeriod> periods;
    double total = 0;
    int start = 0;
    const int count = int(rows.size());
    while (start < count) {
        int end = start;
        while (end + 1 < count &&
               rows[std::size_t(end + 1)].direction == rows[std::size_t(start)].direction)
            ++end;
        RecordPeriod period;
        period.direction = rows[std::size_t(start)].direction;
        period.firstRow = start;
        period.lastRow = end;
        period.first = rows[std::size_t(start)].date;
        period.last = rows[std::size_t(end)].date;
        period.tradingDays = end - start + 1;
        period.closeBefore = rows[std::size_t(start == 0 ? 0 : start - 1)].close;
        period.closeAtEnd = rows[std::size_t(end)].close;
        const double before = start == 0 ? 0.0 : rows[std::size_t(start - 1)].netProfit;
        period.result = rows[std::size_t(end)].netProfit - before;
        if (period.closeBefore && *period.closeBefore != 0)
            period.resultPercent = period.result / std::fabs(*period.closeBefore) * 100.0;
        period.best = -std::numeric_limits<double>::infinity();
        period.worst = std::numeric_limits<double>::infinity();
        for (int row = start; row <= end; ++row) {
            const double change = rows[std::size_t(row)].netProfit - before;
            period.best = std::max(period.best, change);
            period.worst = std::min(period.worst, change);
        }
        total += period.result;
        period.runningTotal = total;
        periods.push_back(period);
        start = end + 1;
    }
    if (!periods.empty())
        periods.back().open = true;
    return periods;
}

std::vector<RecordYear> yearsOf(const std::vector<RecordRow>& rows) {
    std::vector<RecordYear> years;
    for (const RecordRow& row : rows) {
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

void addCurves(InstrumentRecord& record) {
    std::optional<double> firstClose;
    double peak = record.rows.empty() ? 0 : record.rows.front().netProfit;
    for (const RecordRow& row : record.rows) {
        if (!firstClose && row.close)
            firstClose = row.close;
        record.holding.push_back(row.close && firstClose
                                     ? *row.close - *firstClose
                                     : std::numeric_limits<double>::quiet_NaN());
        peak = std::max(peak, row.netProfit);
        record.drawdown.push_back(row.netProfit - peak);
    }
}

// The running peak starts at the first row, as the board's drawdowns do.
std::optional<RecordDrawdown> deepestDrawdownOf(const std::vector<RecordRow>& rows) {
    if (rows.empty())
        return std::nullopt;
    std::size_t peakRow = 0;
    std::optional<RecordDrawdown> deepest;
    std::size_t deepestPeakRow = 0;
    std::size_t troughRow = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].netProfit > rows[peakRow].netProfit)
            peakRow = row;
        const double depth = rows[peakRow].netProfit - rows[row].netProfit;
        if (depth > 0 && (!deepest || depth > deepest->depth)) {
            deepest = RecordDrawdown{depth, rows[peakRow].date, rows[row].date, std::nullopt};
            deepestPeakRow = peakRow;
            troughRow = row;
        }
    }
    if (!deepest)
        return std::nullopt;
    for (std::size_t row = troughRow + 1; row < rows.size(); ++row)
        if (rows[row].netProfit >= rows[deepestPeakRow].netProfit) {
            deepest->recoveryDays = int(row - troughRow);
            break;
        }
    return deepest;
}

RecordFigures figuresOf(const InstrumentRecord& record) {
    RecordFigures figures;
    if (record.rows.empty())
        return figures;
    figures.netResult = record.rows.back().netProfit;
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
    figures.deepestDrawdown = deepestDrawdownOf(record.rows);
    figures.currentDrawdown = -record.drawdown.back();
    return figures;
}

QString rowsWord(int count) {
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(count);
}

} // namespace

std::vector<RecordRow> recordRows(const RowSource& rows, RecordGaps& gaps) {
    const int dateColumn = recordColumn(rows, "Date");
    const int closeColumn = recordColumn(rows, "Close");
    const int signColumn = recordColumn(rows, "Sign");
    const int dailyColumn = recordColumn(rows, "DailyProfit");
    const int netProfitColumn = recordColumn(rows, "NetProfit");
    std::vector<RecordRow> result;
    const int count = rows.rowCount();
    result.reserve(std::size_t(count));
    gaps.rowsRead += count;
    for (int row = 0; row < count; ++row) {
        const Value date = rows.value(row, dateColumn);
        const Value netProfit = rows.value(row, netProfitColumn);
        if (date.isNull()) {
            ++gaps.withoutDate;
            continue;
        }
        if (netProfit.isNull()) {
            ++gaps.withoutNetProfit;
            continue;
        }
        RecordRow record;
        record.date = recordDate(date, row);
        record.netProfit = recordNetProfit(netProfit, row, record.date);
        record.close = finiteNumber(rows.value(row, closeColumn));
        if (!record.close)
            ++gaps.withoutClose;
        record.dailyProfit = finiteNumber(rows.value(row, dailyColumn));
        const Value sign = rows.value(row, signColumn);
        if (sign.isNull() || sign.toText().isEmpty())
            ++gaps.withoutSign;
        record.direction = signalDirection(sign.isNull() ? QString() : sign.toText());
        result.push_back(record);
    }
    return result;
}

InstrumentRecord instrumentRecord(std::vector<RecordRow> rows, RecordGaps gaps) {
    InstrumentRecord record;
    record.gaps = gaps;
    record.rows = std::move(rows);
    addCurves(record);
    record.periods = periodsOf(record.rows);
    record.years = yearsOf(record.rows);
    record.figures = figuresOf(record);
    return record;
}

InstrumentRecord instrumentRecord(const std::shared_ptr<const ForecastSession>& session,
                                  const QString& path, qint16 id) {
    if (!instrumentById(id))
        throw std::invalid_argument("instrument id outside 1 to 24");
    if (!session)
        throw DbError(QStringLiteral("No forecast file is open."));
    MarketSession market(session, path);
    market.bindInstrumentData(id);
    RecordGaps gaps;
    std::vector<RecordRow> rows;
    if (const Recordset* statistics = market.statisticsSource().recordset())
        rows = recordRows(*statistics->rows(), gaps);
    market.releaseInstrumentData();
    InstrumentRecord record = instrumentRecord(std::move(rows), gaps);
    record.id = id;
    record.name = recordInstrumentName(session->names(), id);
    return record;
}

QStringList recordNotes(const InstrumentRecord& record) {
    QStringList notes;
    const RecordGaps& gaps = record.gaps;
    if (gaps.rowsRead == 0)
        notes << QStringLiteral("The file holds no statistics rows for this instrument.");
    else if (record.rows.empty())
        notes << QStringLiteral("None of its %1 has a Date and a NetProfit.")
                     .arg(rowsWord(gaps.rowsRead));
    if (gaps.withoutDate > 0 && !record.rows.empty())
        notes << QStringLiteral("%1 without a Date left out.").arg(rowsWord(gaps.withoutDate));
    if (gaps.withoutNetProfit > 0 && !record.rows.empty())
        notes << QStringLiteral("%1 without a NetProfit left out.")
                     .arg(rowsWord(gaps.withoutNetProfit));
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
