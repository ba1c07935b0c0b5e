#include "signals/StopLevelRoutine.h"

#include "forecast/Database.h"
#include "signals/SignalPanelView.h"
#include "signals/StopLevels.h"

#include <optional>
#include <stdexcept>

namespace qrx {

namespace {

/// A column's number, or nothing when it is Null or no number.
std::optional<double> numberOf(const Recordset& row, const char* column) {
    const Value value = row.value(QLatin1String(column));
    if (value.isNull())
        return std::nullopt;
    try {
        return value.toDouble();
    } catch (const DbError&) {
        return std::nullopt;
    }
}

std::optional<StopLevels> levelsOrNone(const StopLevelInput& input, const QString& signLetter,
                                       MarketKind window, const QLocale& locale) {
    try {
        return computeStopLevels(input, signLetter, window, locale);
    } catch (const std::domain_error&) {
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

/// The lines that the row's values allow, in order. Line 0 depends on Close, DailyProfit
/// and AvgProfit only, so it stands when AvgLoss or HitRatio is missing.
QStringList completeLines(const Recordset& row, const QString& signLetter, MarketKind window,
                          const QLocale& locale) {
    const auto c = numberOf(row, "Close");
    const auto d = numberOf(row, "DailyProfit");
    const auto p = numberOf(row, "AvgProfit");
    if (!c || !d || !p)
        return {};
    const auto l = numberOf(row, "AvgLoss");
    const auto h = numberOf(row, "HitRatio");
    if (l && h) {
        if (const auto all = levelsOrNone({*c, *d, *p, *l, *h}, signLetter, window, locale))
            return all->lines;
    }
    if (const auto first = levelsOrNone({*c, *d, *p, 0, 0}, signLetter, window, locale))
        return {first->lines.first()};
    return {};
}

bool isDirectionLetter(const QString& signLetter) {
    return signLetter == QLatin1String("B") || signLetter == QLatin1String("S");
}

} // namespace

QString stopLevelsQuery(qint16 id) {
    return QStringLiteral(
               "Select TOP 6 Date,Close ,DailyProfit,TotalProfit,TotalLoss,HitRatio "
               ",PosTrdRatio,MaxProfit,MaxLoss,AvgProfit,AvgLoss from STAT where id = ") +
           QString::number(id) + QStringLiteral(" order by date DESC");
}

int showStopLevels(const QString& signLetter, const Database& session, qint16 id, MarketKind window,
                   const QLocale& locale, SignalPanelView& view) {
    const auto rows = session.openQuery(stopLevelsQuery(id));
    int written = 0;
    if (isDirectionLetter(signLetter) && rows->hasCurrentRow()) {
        for (const QString& line : completeLines(*rows, signLetter, window, locale))
            view.setStopLine(written++, line);
    }
    rows->close();
    return written;
}

} // namespace qrx
