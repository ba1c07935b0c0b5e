#include "signals/StopLevels.h"

#include "core/TextFormats.h"
#include "signals/SignalPanel.h"

#include <cmath>

namespace qrx {

namespace {

// The blanks inside these texts are part of the advice lines' look: every stop prefix
// is 16 characters and every re-entry prefix 15.
QString stopProfitPrefix(bool buy) {
    return buy ? QStringLiteral("Stop Profit  >= ") : QStringLiteral("Stop Profit  <= ");
}

QString stopLossPrefix(bool buy) {
    return buy ? QStringLiteral("Stop Loss    <= ") : QStringLiteral("Stop Loss    >= ");
}

QString againWord(bool buy) {
    return signalWord(buy ? SignalDirection::Buy : SignalDirection::Sell);
}

QString reentryPrefix(bool buy, bool below) {
    const QString relation = below ? QStringLiteral("<= ") : QStringLiteral(">= ");
    return (againWord(buy) + QStringLiteral(" Again")).leftJustified(12) + relation;
}

QString farSeparator(bool buy, bool below, MarketKind window) {
    const QString word = againWord(buy);
    const QString relation = below ? QStringLiteral(">=") : QStringLiteral("<=");
    if (window == MarketKind::Indx)
        return QStringLiteral(" - Or %1 Again %2 ").arg(word, relation);
    return QStringLiteral("  -  Or %1 Again  %2 ").arg(word, relation);
}

// farBelow and farOther: A when R < S and otherwise, each from the rounded S.
StopPair makePair(double stop, double reentryOffset, double farBelowOffset, double farOtherOffset) {
    StopPair pair;
    pair.stop = FixedPoint4::fromDouble(stop);
    const double s = pair.stop.toDouble();
    pair.reentry = FixedPoint4::fromDouble(s + reentryOffset);
    pair.reentryBelowStop = pair.reentry < pair.stop;
    pair.far = s + (pair.reentryBelowStop ? farBelowOffset : farOtherOffset);
    return pair;
}

QString reentryLine(const StopPair& pair, bool buy, MarketKind window, const QLocale& locale) {
    return reentryPrefix(buy, pair.reentryBelowStop) +
           formatTwoDecimalsPadded(pair.reentry.toDouble(), locale) +
           farSeparator(buy, pair.reentryBelowStop, window) +
           formatTwoDecimalsPadded(pair.far, locale);
}

} // namespace

std::optional<StopLevels> computeStopLevels(const StopLevelInput& input, const QString& signLetter,
                                            MarketKind window, const QLocale& locale) {
    const bool buy = signLetter == QLatin1String("B");
    if (!buy && signLetter != QLatin1String("S"))
        return std::nullopt;

    const double c = input.close;
    const double d = input.dailyProfit;
    const double p = input.avgProfit;
    const double l = input.avgLoss;
    const double h = input.hitRatio;
    const double swing = (d + l) * h;

    StopLevels levels;
    levels.buy = buy;
    // BUY: stop profit above the close, stop loss below it (with L as stored);
    // SELL: the mirror, with abs(L) in the stop loss.
    const double profitStop = buy ? c + std::fabs(d) + p : c - std::fabs(d) - p;
    const double lossStop = buy ? c - std::fabs(d) + l : c + std::fabs(d) + std::fabs(l);
    levels.profit = makePair(profitStop, swing, std::fabs(l), -2 * p);
    levels.loss = makePair(lossStop, -swing, p, -2 * std::fabs(l));

    levels.lines = {
        stopProfitPrefix(buy) + formatTwoDecimalsPadded(levels.profit.stop.toDouble(), locale),
        reentryLine(levels.profit, buy, window, locale),
        stopLossPrefix(buy) + formatTwoDecimalsPadded(levels.loss.stop.toDouble(), locale),
        reentryLine(levels.loss, buy, window, locale),
    };
    return levels;
}

} // namespace qrx
