#pragma once

#include <QLocale>
#include <QtGlobal>

namespace qrx {

class ChartControl;
class DataSource;
class Recordset;
struct MarketWindowState;

/// PlotNetProfit: loads the instrument's net profit over its whole history into the chart,
/// one point per statistics row of `data1` (oldest at the left) with a "DD-MMM" label
/// each, a line titled with the instrument's name and " - Net Profit". Takes the row count
/// on the way: it sets `state.rowCountPending` and moves `data1` to its last row, whose
/// reposition notice (handled by the window's MarketSession) records
/// `state.statRowCount`.
///
/// It does not draw: the draw mode stays as it was; the signal panel draws the chart at
/// the end of the refresh cycle. Afterwards `data1` stands past its last row.
///
/// `names` is the session's `IDname` table with "IDIDX" as its current index. Without
/// statistics rows or without a names row for the id the chart is left without points,
/// so it draws blank; no error is raised for either. Engine failures throw DbError.
void plotNetProfit(DataSource& data1, MarketWindowState& state, Recordset& names,
                   qint16 instrumentId, ChartControl& chart, const QLocale& locale);

} // namespace qrx
