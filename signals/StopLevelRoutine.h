#pragma once

#include "core/InstrumentCatalogue.h"
#include "signals/StopLevels.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace qrx {

class Database;
class SignalPanelView;

/// The query of an instrument's newest statistics rows, newest first; only its first row
/// is read.
QString stopLevelsQuery(qint16 id);

/// ShowStopLevels: the four stop-level lines of the instrument's newest row, for the sign
/// letter handed over by the signal panel ("B" BUY, "S" SELL, compared case-sensitively;
/// any other letter, an empty one included, writes nothing). Runs stopLevelsQuery on the
/// forecast session's database, reads Close, DailyProfit, AvgProfit, AvgLoss and HitRatio
/// of its first row and writes the lines in order 0 to 3 through view.setStopLine, each
/// as soon as it is complete; `window` chooses the separator wording. The result set is
/// released before returning.
///
/// A line that would need a value the row lacks (Null, or not a number) ends the writing
/// there: line 0 needs Close, DailyProfit and AvgProfit, line 1 also AvgLoss and
/// HitRatio, and lines 2 and 3 come after it. So a missing AvgLoss leaves one line. A row
/// missing altogether, or a level beyond what the four-decimal fixed point holds, writes
/// nothing. Returns the number of lines written. Throws DbError when the query fails.
int showStopLevels(const QString& signLetter, const Database& session, qint16 id, MarketKind window,
                   const QLocale& locale, SignalPanelView& view);

/// The levels behind the lines that showStopLevels writes, from the same query and row:
/// nothing where it writes nothing; otherwise `lines` holds the lines it writes, and when
/// that is line 0 alone (the row lacks AvgLoss or HitRatio) only `profit.stop` is a level
/// of the row. Throws DbError when the query fails.
std::optional<StopLevels> newestStopLevels(const QString& signLetter, const Database& session,
                                           qint16 id, MarketKind window, const QLocale& locale);

} // namespace qrx
