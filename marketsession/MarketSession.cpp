#include "marketsession/MarketSession.h"

#include "charts/NetProfitChart.h"
#include "core/DbError.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "marketsession/InstrumentBinding.h"

namespace qrx {

MarketSession::MarketSession(std::shared_ptr<const ForecastSession> forecast, QString forecastFile,
                             QObject* parent)
    : QObject(parent), m_forecast(std::move(forecast)), m_forecastFile(std::move(forecastFile)),
      m_statisticsSource(new DataSource(this)), m_adviceSource(new DataSource(this)),
      m_chartSource(new DataSource(this)) {
    m_statisticsSource->setObjectName(QStringLiteral("Data1"));
    m_adviceSource->setObjectName(QStringLiteral("Data2"));
    m_chartSource->setObjectName(QStringLiteral("Data3"));
    // A null session is accepted here: the sources just get no database, and the error comes later
    // from forecast(), when a routine first needs to read.
    if (m_forecast) {
        m_statisticsSource->setDatabase(m_forecast->database());
        m_adviceSource->setDatabase(m_forecast->database());
    }
    connect(m_statisticsSource, &DataSource::repositioned, this,
            &MarketSession::countRowsWhenPending);
}

MarketSession::~MarketSession() = default;

void MarketSession::setForecast(std::shared_ptr<const ForecastSession> forecast,
                                QString forecastFile) {
    m_forecast = std::move(forecast);
    m_forecastFile = std::move(forecastFile);
}

// `purpose` becomes the subject of the message: "the statistics (table STAT)" gives "No forecast
// file is open: the statistics (table STAT) can't be read."
const ForecastSession& MarketSession::forecast(const char* purpose) const {
    if (!m_forecast)
        throw DbError(QStringLiteral("No forecast file is open: %1 can't be read.")
                          .arg(QLatin1String(purpose)));
    return *m_forecast;
}

// PlotNetProfit sets the count pending just before it moves Data1 to its last row, so the
// count taken is that of all the instrument's rows; every later move changes nothing.
void MarketSession::countRowsWhenPending() {
    if (!m_state.rowCountPending)
        return;
    // The request is used up even when there is no result set; statRowCount then keeps its earlier
    // value.
    m_state.rowCountPending = false;
    if (const Recordset* rows = m_statisticsSource->recordset())
        m_state.statRowCount = rows->recordCount();
}

void MarketSession::bindInstrumentData(qint16 id) {
    m_state.dataBound = true;
    // Fetched before either source is changed, so without a forecast file the throw leaves both
    // queries as they were.
    const auto database = forecast("the statistics (table STAT)").database();
    m_statisticsSource->setDatabase(database);
    m_statisticsSource->setRecordSource(statisticsQuery(id));
    m_adviceSource->setDatabase(database);
    m_adviceSource->setRecordSource(adviceQuery(id));
    m_statisticsSource->refresh();
    m_adviceSource->refresh();
}

bool MarketSession::releaseInstrumentData() {
    if (!m_state.dataBound)
        return false;
    m_statisticsSource->closeRecordset();
    m_adviceSource->closeRecordset();
    return true;
}

void MarketSession::plotNetProfit(qint16 id, ChartControl& chart, const QLocale& locale) {
    // The qrx:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    qrx::plotNetProfit(*m_statisticsSource, m_state,
                       forecast("the instrument names (table IDname)").names(), id, chart, locale);
}

SignalPanelOutcome MarketSession::showSignalPanel(qint16 id, MarketKind window,
                                                  const QLocale& locale, SignalPanelView& view) {
    // Throws before the panel routine starts, so `view` is untouched when no forecast file is
    // open.
    const ForecastSession& session = forecast("the stop levels (table STAT)");
    return qrx::showSignalPanel(*m_statisticsSource, *session.database(), id, window, locale, view);
}

StatisticChartOutcome MarketSession::chartStatistic(qint16 id, ChartControl& chart,
                                                    const QLocale& locale,
                                                    const StatisticChartHooks& hooks) {
    return qrx::chartStatistic(*m_statisticsSource, *m_chartSource, m_state,
                               forecast("the instrument names (table IDname)").names(), id, chart,
                               locale, hooks);
}

} // namespace qrx
