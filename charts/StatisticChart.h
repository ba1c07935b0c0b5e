#pragma once

#include "charts/ChartProperty.h"

#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace qrx {

class ChartControl;
class DataSource;
class Recordset;
struct MarketWindowState;

/// The text of the message box that refuses a column the chart can't show.
inline constexpr const char* kNoGraphMessage = "No Graph For This Data Set";

/// The chart kind of a statistics column: bars for the six profit and loss figures, an
/// area for ProfitPct, a line for the other numeric columns. Nothing for Date, Sign and
/// any text that is not exactly (case included) one of the statistics columns.
std::optional<ChartKind> statisticChartKind(const QString& statistic);

/// The one-column query of a statistic over the instrument's history, oldest first; an
/// empty text when the statistic is not one that can be charted, so that no other text
/// ever reaches the SQL.
QString statisticQuery(const QString& statistic, qint16 instrumentId);

/// What the window supplies around the chart: the refusal's message box (modal, returns
/// when the user closes it) and the application-wide pointer.
struct StatisticChartHooks {
    std::function<void()> showNoGraphMessage;
    std::function<void()> setBusyPointer;
    std::function<void()> setDefaultPointer;
};

enum class StatisticChartOutcome { Drawn, Refused };

/// The statistic chart, run by the statistics grid's selection-change notification:
/// `data3` takes `data1`'s result set, then for `state.selectedStatistic` (refused with the
/// message when it can't be charted, leaving chart, pointer and `data3` as they are) runs
/// the one-column query on `data3`, loads `state.statRowCount` points with "DD-MMM" labels,
/// titles the chart with the instrument's name, " - " and the statistic, draws it and
/// releases `data3`'s result set.
///
/// Without a names row for the id the chart is drawn blank, with no error. Engine failures
/// throw DbError; the pointer is set back and `data3` released before the error leaves.
StatisticChartOutcome chartStatistic(DataSource& data1, DataSource& data3,
                                     const MarketWindowState& state, Recordset& names,
                                     qint16 instrumentId, ChartControl& chart,
                                     const QLocale& locale, const StatisticChartHooks& hooks);

} // namespace qrx
