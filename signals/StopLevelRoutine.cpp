/*
 * Turns an instrument's newest statistics row into stop-level lines on the signal panel.
 * showStopLevels asks newestStopLevels, which runs the query, has completeLevels read the first
 * row while the rows are still open, and closes them before handing the levels back. Missing
 * numbers and levels that cannot be held become an empty optional on the way, whereas an error
 * from the query itself passes on to the caller.
 */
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
        // A value that does not convert counts as missing, just like Null, so completeLevels needs
        // only one test for both.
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

/// The levels that the row's values allow, their lines in order. Line 0 depends on Close,
/// DailyProfit and AvgProfit only, so it stands when AvgLoss or HitRatio is missing.
std::optional<StopLevels> completeLevels(const Recordset& row, const QString& signLetter,
                                         MarketKind window, const QLocale& locale) {
    const auto c = numberOf(row, "Close");
    const auto d = numberOf(row, "DailyProfit");
    const auto p = numberOf(row, "AvgProfit");
    if (!c || !d || !p)
        return std::nullopt;
    const auto l = numberOf(row, "AvgLoss");
    const auto h = numberOf(row, "HitRatio");
    if (l && h) {
        if (auto all = levelsOrNone({*c, *d, *p, *l, *h}, signLetter, window, locale))
            return all;
    }
    auto first = levelsOrNone({*c, *d, *p, 0, 0}, signLetter, window, locale);
    // The other three lines were worked out from those zeros and say nothing about the row, so
    // they are dropped.
    if (first)
        first->lines = QStringList{first->lines.first()};
    return first;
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

std::optional<StopLevels> newestStopLevels(const QString& signLetter, const Database& session,
                                           qint16 id, MarketKind window, const QLocale& locale) {
    const auto rows = session.openQuery(stopLevelsQuery(id));
    std::optional<StopLevels> levels;
    // The query has already run by now, so a failing one throws even for a letter that yields no
    // levels.
    if (isDirectionLetter(signLetter) && rows->hasCurrentRow())
        levels = completeLevels(*rows, signLetter, window, locale);
    rows->close();
    return levels;
}

int showStopLevels(const QString& signLetter, const Database& session, qint16 id, MarketKind window,
                   const QLocale& locale, SignalPanelView& view) {
    const auto levels = newestStopLevels(signLetter, session, id, window, locale);
    if (!levels)
        return 0;
    int written = 0;
    for (const QString& line : levels->lines)
        view.setStopLine(written++, line);
    return written;
}

} // namespace qrx
