#include "RecordReport.h"

#include "JsonReport.h"
#include "marketsession/ClipboardText.h"
#include "marketsession/RecordModels.h"

#include <QStringList>
#include <memory>
#include <numeric>

namespace qrxreport {

namespace {

QString allRows(const QAbstractItemModel& model) {
    QList<int> rows(model.rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    return qrx::clipboardText(model, rows);
}

QString isoDate(const QDate& date) {
    return jsonString(date.toString(Qt::ISODate));
}

QString periodJson(const qrx::RecordPeriod& p) {
    return jsonObject({
        {"direction", jsonString(qrx::signalWord(p.direction))},
        {"first", isoDate(p.first)},
        {"last", isoDate(p.last)},
        {"trading_days", QString::number(p.tradingDays)},
        {"close_before", jsonFigure(p.closeBefore)},
        {"close_at_end", jsonFigure(p.closeAtEnd)},
        {"result", jsonFigure(p.result)},
        {"result_percent", jsonFigure(p.resultPercent)},
        {"best", jsonFigure(p.best)},
        {"worst", jsonFigure(p.worst)},
        {"running_total", jsonFigure(p.runningTotal)},
        {"open", jsonBool(p.open)},
    });
}

QString yearJson(const qrx::RecordYear& year) {
    QStringList months;
    for (const auto& month : year.months)
        months << jsonFigure(month);
    return jsonObject({{"year", QString::number(year.year)},
                       {"months", jsonArray(months)},
                       {"total", jsonFigure(year.total)}});
}

QString figuresJson(const qrx::RecordFigures& f) {
    const auto& deepest = f.deepestDrawdown;
    const QString null = jsonNull();
    return jsonObject({
        {"net_result", jsonFigure(f.netResult)},
        {"holding", jsonFigure(f.holding)},
        {"periods", QString::number(f.periods)},
        {"profitable", QString::number(f.profitable)},
        {"profitable_share", jsonFigure(f.profitableShare)},
        {"profit_factor", jsonFigure(f.profitFactor)},
        {"mean_win", jsonFigure(f.meanWin)},
        {"mean_loss", jsonFigure(f.meanLoss)},
        {"expectancy", jsonFigure(f.expectancy)},
        {"longest_winning_streak", QString::number(f.longestWinningStreak)},
        {"longest_losing_streak", QString::number(f.longestLosingStreak)},
        {"deepest_drawdown", deepest ? jsonFigure(deepest->depth) : null},
        {"deepest_drawdown_peak", deepest ? isoDate(deepest->peak) : null},
        {"deepest_drawdown_trough", deepest ? isoDate(deepest->trough) : null},
        {"recovery_days",
         deepest && deepest->recoveryDays ? QString::number(*deepest->recoveryDays) : null},
        {"current_drawdown", jsonFigure(f.currentDrawdown)},
    });
}

} // namespace

QString recordText(const qrx::InstrumentRecord& record, const QLocale& locale) {
    // The three tables show one set of texts, worked out once.
    const auto texts = std::make_shared<const qrx::RecordTexts>(
        qrx::recordTexts(std::make_shared<const qrx::InstrumentRecord>(record), locale));
    qrx::RecordPeriodsModel periods;
    periods.setTexts(texts);
    qrx::RecordMonthsModel months;
    months.setTexts(texts);
    qrx::RecordFiguresModel figures;
    figures.setTexts(texts);
    QString text = QStringLiteral("Track Record - %1\n").arg(record.name);
    for (const QString& note : qrx::recordNotes(record))
        text += note + QLatin1Char('\n');
    text += QStringLiteral("\nPeriods\n") + allRows(periods);
    text += QStringLiteral("\nMonths and years\n") + allRows(months);
    text += QStringLiteral("\nFigures\n") + allRows(figures);
    return text;
}

QString recordJson(const qrx::InstrumentRecord& record) {
    QStringList periods;
    for (const auto& period : record.periods)
        periods << periodJson(period);
    QStringList years;
    for (const auto& year : record.years)
        years << yearJson(year);
    QStringList notes;
    for (const QString& note : qrx::recordNotes(record))
        notes << jsonString(note);
    return jsonObject({{"periods", jsonArray(periods)},
                       {"months", jsonArray(years)},
                       {"figures", record.rows.empty() ? jsonNull() : figuresJson(record.figures)},
                       {"notes", jsonArray(notes)}});
}

} // namespace qrxreport
