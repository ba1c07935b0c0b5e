#pragma once

// The board: one line per instrument, grouped by market window, for a trader who follows
// all the networks at once.

#include "SignalReport.h"

#include <QLocale>
#include <QString>
#include <vector>

namespace qrxreport {

/// The board of the reports: per market window that has any (Cur, Indx, Nyse1, Nasdaq1),
/// a heading line ("Currencies (Cur)"), a line of column titles, then one line per
/// instrument in the order given: id, name, signal, the date the current period began
/// (ISO) and its age in rows, close, stop profit and stop loss with four decimals and the
/// distance from the close to each in percent, and a note when the window shows no
/// signal. A missing figure is "-". Numbers take the locale's decimal separator. With
/// `colour`, BUY is wrapped in blue and SELL in red terminal colour codes. A blank line
/// follows each group.
QString boardText(const std::vector<InstrumentReport>& reports, const QLocale& locale, bool colour);

} // namespace qrxreport
