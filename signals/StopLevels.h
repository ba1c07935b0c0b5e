#pragma once

#include "core/FixedPoint4.h"
#include "core/InstrumentCatalogue.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace qrx {

/// The five values of the instrument's newest statistics row that the stop levels use,
/// in the instrument's price units; hitRatio is a fraction (0.55 for 55%). avgLoss keeps
/// its sign: it is used as stored in the BUY stop loss and as its absolute value elsewhere.
struct StopLevelInput {
    double close = 0;       ///< C
    double dailyProfit = 0; ///< D
    double avgProfit = 0;   ///< P
    double avgLoss = 0;     ///< L
    double hitRatio = 0;    ///< H
};

/// One advice pair: the stop level S, the level R at which to enter again after the stop,
/// and the far level A on the other side of S. S and R are rounded to four decimals when
/// computed, R and A are computed from the rounded S; A is not rounded.
struct StopPair {
    FixedPoint4 stop;
    FixedPoint4 reentry;
    double far = 0;
    bool reentryBelowStop = false; ///< R < S on the four-decimal values, strictly
};

/// The stop levels of the current signal period and the four advice lines, in order:
/// stop profit, re-entry after it, stop loss, re-entry after it.
struct StopLevels {
    bool buy = true;
    StopPair profit;
    StopPair loss;
    QStringList lines;
};

/// The stop levels for a sign letter of "B" (BUY) or "S" (SELL), compared exactly and
/// case-sensitively; any other letter, an empty one and "b" or "s" included, gives no
/// result, and the four lines stay empty. The window kind only chooses the separator
/// before the far level (Indx writes it with single blanks). Levels are written in
/// "#00.00" with the locale's decimal separator. Throws like FixedPoint4::fromDouble when
/// a level is not a finite number or is out of range.
std::optional<StopLevels> computeStopLevels(const StopLevelInput& input, const QString& signLetter,
                                            MarketKind window, const QLocale& locale);

} // namespace qrx
