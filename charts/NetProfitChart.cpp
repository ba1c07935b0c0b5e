#include "charts/NetProfitChart.h"

#include "charts/ChartControl.h"
#include "charts/ChartRows.h"
#include "core/MarketWindowState.h"
#include "forecast/DataSource.h"

namespace qrx {

namespace {

// The count comes from the reposition notice of the move to the last row. A result set
// without rows has no last row to move to, so it is counted here as empty.
void takeRowCount(Recordset* rows, MarketWindowState& state) {
    state.rowCountPending = true;
    if (!rows || !rows->isOpen() || rows->data()->rows.empty()) {
        state.rowCountPending = false;
        state.statRowCount = 0;
        return;
    }
    rows->moveLast();
    rows->moveFirst();
}

} // namespace

void plotNetProfit(DataSource& data1, MarketWindowState& state, Recordset& names,
                   qint16 instrumentId, ChartControl& chart, const QLocale& locale) {
    Recordset* rows = data1.recordset();
    takeRowCount(rows, state);

    chart.setProperty(ChartProperty::PointCount, state.statRowCount);
    chart.setProperty(ChartProperty::SeriesCount, 1);
    chart.setProperty(ChartProperty::AutoInc, 1);
    chart.setProperty(ChartProperty::CurrentSeries, 1);
    chart.setProperty(ChartProperty::CurrentPoint, 1);
    chart.setProperty(ChartProperty::TitleFontSize, 11);

    loadValuesAndLabels(chart, rows, QStringLiteral("NetProfit"), locale);

    setAxisAndPresentation(chart, state.statRowCount);

    chart.setProperty(ChartProperty::Kind, int(ChartKind::Line));

    if (const auto name = instrumentName(names, instrumentId))
        chart.setProperty(ChartProperty::Title, *name + QStringLiteral(" - Net Profit"));
    else
        clearChartPoints(chart);
}

} // namespace qrx
