#pragma once

#include "charts/StatisticChart.h"
#include "core/InstrumentCatalogue.h"
#include "core/MarketWindowState.h"
#include "signals/SignalPanelRoutine.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <memory>

namespace qrx {

class ChartControl;
class DataSource;
class ForecastSession;
class SignalPanelView;

/// The windowless half of one market window: its three data sources (`Data1` statistics,
/// `Data2` advice, `Data3` statistic chart), its state, and the routines of the refresh
/// cycle and of the statistic chart that read them. The statistics rows are counted in
/// `Data1`'s reposition notice whenever a count is pending.
///
/// Every query runs on the forecast session's database, a snapshot of one forecast file
/// whose version and date were checked: at first the start-up's, then each newer file that
/// replaced it while the program runs (setForecast, followed by a whole refresh cycle). A
/// file copied into the folder is never read here directly, so grids, captions, charts and
/// stop levels all read the one snapshot, and one window never shows parts of two files.
class MarketSession : public QObject {
    Q_OBJECT
public:
    /// `forecast` may be null (no forecast file open): every routine that reads then
    /// fails with a DbError that says so. `forecastFile` is the path it was opened from.
    MarketSession(std::shared_ptr<const ForecastSession> forecast, QString forecastFile,
                  QObject* parent = nullptr);
    ~MarketSession() override;

    DataSource& statisticsSource() const { return *m_statisticsSource; }
    DataSource& adviceSource() const { return *m_adviceSource; }
    DataSource& chartSource() const { return *m_chartSource; }
    MarketWindowState& state() { return m_state; }
    const MarketWindowState& state() const { return m_state; }
    const QString& forecastFile() const { return m_forecastFile; }
    /// Another forecast file replaces the one read so far: every routine from here on
    /// reads it (the next BindInstrumentData binds the data sources to it).
    void setForecast(std::shared_ptr<const ForecastSession> forecast, QString forecastFile);

    /// BindInstrumentData: marks the window bound, points Data1 at the statistics query
    /// and Data2 at the advice query of the instrument, and refreshes Data1, then Data2.
    /// Throws DbError when a query fails; the window counts as bound from the first step
    /// on, so its unload still releases.
    void bindInstrumentData(qint16 id);
    /// The unload's release: when bound, closes Data1's result set, then Data2's, and
    /// returns true (the caller then clears the view); otherwise does nothing.
    bool releaseInstrumentData();

    /// PlotNetProfit on Data1's rows, titled from the session's names table.
    void plotNetProfit(qint16 id, ChartControl& chart, const QLocale& locale);
    /// ShowSignalPanel on Data1, its stop levels from the session's database.
    SignalPanelOutcome showSignalPanel(qint16 id, MarketKind window, const QLocale& locale,
                                       SignalPanelView& view);
    /// The statistic chart of state().selectedStatistic, through Data3.
    StatisticChartOutcome chartStatistic(qint16 id, ChartControl& chart, const QLocale& locale,
                                         const StatisticChartHooks& hooks);

private:
    const ForecastSession& forecast(const char* purpose) const;
    void countRowsWhenPending();

    std::shared_ptr<const ForecastSession> m_forecast;
    QString m_forecastFile;
    DataSource* m_statisticsSource;
    DataSource* m_adviceSource;
    DataSource* m_chartSource;
    MarketWindowState m_state;
};

} // namespace qrx
