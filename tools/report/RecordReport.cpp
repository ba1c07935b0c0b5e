#include "RecordReport.h"

#include "JsonReport.h"
#include "marketsession/ClipboardText.h"
#include "marketsession/RecordModels.h"

#include <QStringList>
#include <cmath>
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

QString members(const QStringList& fields) {
    return QLatin1Char('{') + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString member(const char* key, const QString& value) {
    return jsonString(QLatin1String(key)) + QStringLiteral(": ") + value;
}

// Differences of stored numbers carry binary noise; twelve significant digits drop it, as
// the report's other figures do.
QString number(std::optional<double> value) {
    if (!value || !std::isfinite(*value))
        return QStringLiteral("null");
    return QString::number(*value == 0 ? 0.0 : *value, 'g', 12);
}

QString listJson(const QStringList& items) {
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString periodJson(const qrx::RecordPeriod& p) {
    return members({
        member("direction", jsonString(qrx::signalWord(p.direction))),
        member("first", isoDate(p.first)),
        member("last", isoDate(p.last)),
        member("trading_days", QString::number(p.tradingDays)),
        member("close_before", number(p.closeBefore)),
        member("close_at_end", number(p.closeAtEnd)),
        member("result", number(p.result)),
        member("result_percent", number(p.resultPercent)),
        member("best", number(p.best)),
        member("worst", number(p.worst)),
        member("running_total", number(p.runningTotal)),
        member("open", p.open ? QStringLiteral("true") : QStringLiteral("false")),
    });
}

QString yearJson(const qrx::RecordYear& year) {
    QStringList months;
    for (const auto& month : year.months)
        months << number(month);
    return members({member("year", QString::number(year.year)), member("months", listJson(months)),
                    member("total", number(year.total))});
}

QString figuresJson(const qrx::RecordFigures& f) {
    const auto& deepest = f.deepestDrawdown;
    const QString null = QStringLiteral("null");
    return members({
        member("net_result", number(f.netResult)),
        member("holding", number(f.holding)),
        member("periods", QString::number(f.periods)),
        member("profitable", QString::number(f.profitable)),
        member("profitable_share", number(f.profitableShare)),
        member("profit_factor", number(f.profitFactor)),
        member("mean_win", number(f.meanWin)),
        member("mean_loss", number(f.meanLoss)),
        member("expectancy", number(f.expectancy)),
        member("longest_winning_streak", QString::number(f.longestWinningStreak)),
        member("longest_losing_streak", QString::number(f.longestLosingStreak)),
        member("deepest_drawdown", deepest ? number(deepest->depth) : null),
        member("deepest_drawdown_peak", deepest ? isoDate(deepest->peak) : null),
        member("deepest_drawdown_trough", deepest ? isoDate(deepest->trough) : null),
        member("recovery_days",
               deepest && deepest->recoveryDays ? QString::number(*deepest->recoveryDays) : null),
        member("current_drawdown", number(f.currentDrawdown)),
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
    return members({member("periods", listJson(periods)), member("months", listJson(years)),
                    member("figures", record.rows.empty() ? QStringLiteral("null")
                                                          : figuresJson(record.figures)),
                    member("notes", listJson(notes))});
}

} // namespace qrxreport
