/*
 * Draws one statistics column as a chart, starting from a check of its name. chartStatistic asks
 * statisticChartKind for the kind, and a column without one is refused before any query runs.
 * After that ChartRunGuard covers the query, the loading and the drawing, and cleans up on return
 * or exception. The number of points comes from state.statRowCount, which must be up to date
 * before the call.
 */
#include "charts/StatisticChart.h"

#include "charts/ChartControl.h"
#include "charts/ChartRows.h"
#include "core/MarketWindowState.h"
#include "core/StatisticsColumns.h"
#include "forecast/DataSource.h"

#include <array>
#include <utility>

namespace qrx {

namespace {

// Releases Data3's result set and sets the default pointer when the chart is done, also
// when a step fails, so neither a query nor the hourglass outlives the routine.
class ChartRunGuard {
public:
    ChartRunGuard(DataSource& data3, const StatisticChartHooks& hooks)
        : m_data3(data3), m_hooks(hooks) {
        // Calling an empty std::function throws, so a hook that was not supplied is skipped.
        if (m_hooks.setBusyPointer)
            m_hooks.setBusyPointer();
    }
    ~ChartRunGuard() {
        m_data3.setRecordset(nullptr);
        if (m_hooks.setDefaultPointer)
            m_hooks.setDefaultPointer();
    }
    // A copy would release the result set and set the pointer a second time.
    ChartRunGuard(const ChartRunGuard&) = delete;
    ChartRunGuard& operator=(const ChartRunGuard&) = delete;

private:
    DataSource& m_data3;
    // Only references are kept, so the data source and the hooks must outlive the guard.
    const StatisticChartHooks& m_hooks;
};

void setCommonSettings(ChartControl& chart, qint32 rowCount) {
    // The count goes first because Graph clears its years when it arrives.
    chart.setProperty(ChartProperty::PointCount, rowCount);
    chart.setProperty(ChartProperty::SeriesCount, 1);
    chart.setProperty(ChartProperty::AutoInc, 1);
    chart.setProperty(ChartProperty::CurrentSeries, 1);
    chart.setProperty(ChartProperty::CurrentPoint, 1);
    setAxisAndPresentation(chart, rowCount);
    chart.setProperty(ChartProperty::TitleFontSize, 11);
}

void setKind(ChartControl& chart, ChartKind kind) {
    // The bar palette is set here only and never set back: later charts of the window
    // keep it.
    if (kind == ChartKind::Bars)
        chart.setProperty(ChartProperty::Palette, 2);
    chart.setProperty(ChartProperty::Kind, int(kind));
}

} // namespace

// The statistics columns are the only texts that may name a column in the chart's query,
// compared exactly.
std::optional<ChartKind> statisticChartKind(const QString& statistic) {
    const StatisticsColumn* column = statisticsColumnNamed(statistic);
    if (!column)
        return std::nullopt;
    switch (column->chartStyle) {
    case StatisticChartStyle::Bars:
        return ChartKind::Bars;
    case StatisticChartStyle::Area:
        return ChartKind::Area;
    case StatisticChartStyle::Line:
        return ChartKind::Line;
    // A known column without a chart ends like an unknown name.
    case StatisticChartStyle::Refused:
        break;
    }
    return std::nullopt;
}

QString statisticQuery(const QString& statistic, qint16 instrumentId) {
    if (!statisticChartKind(statistic))
        return QString();
    // For a chartable column X and id 7 this gives "Select Date,X from STAT where id = 7 order by
    // date".
    return QStringLiteral("Select Date,") + statistic + QStringLiteral(" from STAT where id = ") +
           QString::number(instrumentId) + QStringLiteral(" order by date");
}

StatisticChartOutcome chartStatistic(DataSource& data1, DataSource& data3,
                                     const MarketWindowState& state, Recordset& names,
                                     qint16 instrumentId, ChartControl& chart,
                                     const QLocale& locale, const StatisticChartHooks& hooks) {
    data3.setRecordset(data1.sharedRecordset());

    const QString statistic = state.selectedStatistic;
    const std::optional<ChartKind> kind = statisticChartKind(statistic);
    // The guard does not exist yet, so a refusal leaves the pointer alone and data3 keeps the
    // result set taken from data1.
    if (!kind) {
        if (hooks.showNoGraphMessage)
            hooks.showNoGraphMessage();
        return StatisticChartOutcome::Refused;
    }

    // Created before the query, so that a failing refresh still releases data3 and resets the
    // pointer.
    ChartRunGuard guard(data3, hooks);
    data3.setRecordSource(statisticQuery(statistic, instrumentId));
    data3.refresh();

    setCommonSettings(chart, state.statRowCount);
    setKind(chart, *kind);
    loadValuesAndLabels(chart, data3.recordset(), statistic, locale);

    if (const auto name = instrumentName(names, instrumentId))
        chart.setProperty(ChartProperty::Title, *name + QStringLiteral(" - ") + statistic);
    else
        clearChartPoints(chart);

    // Drawing comes last because Graph copies its state at this moment; a title or point set
    // afterwards would not show until another draw.
    chart.setProperty(ChartProperty::DrawMode, int(ChartDrawMode::Draw));
    return StatisticChartOutcome::Drawn;
}

} // namespace qrx
