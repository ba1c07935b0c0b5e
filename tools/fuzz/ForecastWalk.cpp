#include "tools/fuzz/ForecastWalk.h"

#include "charts/RecordingChart.h"
#include "charts/StatisticChart.h"
#include "core/DbError.h"
#include "core/InstrumentCatalogue.h"
#include "core/MarketWindowState.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "marketsession/InstrumentBinding.h"
#include "signals/SignalPanelRoutine.h"
#include "signals/SignalPanelTextView.h"

#include <QLocale>
#include <array>

namespace qrxfuzz {

namespace {

// The chart columns taken in turn, one per instrument, so that every run stays short.
constexpr std::array<const char*, 8> kChartColumns{
    "NetProfit", "Close", "ProfitPct", "HitRatio", "AvgLoss", "TotalDeal", "Date", "MaxProfit"};

void readAllRows(qrx::Recordset* rows) {
    if (!rows)
        return;
    rows->moveFirst();
    const int columns = rows->data() ? int(rows->data()->columnNames.size()) : 0;
    while (!rows->eof()) {
        for (int c = 0; c < columns; ++c)
            (void)rows->value(c).toDisplayString();
        rows->moveNext();
    }
}

void runInstrument(const qrx::ForecastSession& session, const QString& path,
                   const qrx::Instrument& instrument, const QLocale& locale) {
    qrx::Recordset& names = session.names();
    names.seek(QStringLiteral("="), instrument.id);
    if (names.hasCurrentRow())
        (void)names.value(QStringLiteral("Name")).toDisplayString();

    qrx::DataSource data1;
    qrx::DataSource data2;
    qrx::DataSource data3;
    qrx::MarketWindowState state;
    qrx::bindInstrumentData(data1, data2, state, path, instrument.id);
    readAllRows(data2.recordset());

    qrx::SignalPanelTextView view;
    qrx::showSignalPanel(data1, *session.database(), instrument.id, instrument.window, locale,
                         view);
    if (qrx::Recordset* rows = data1.recordset()) {
        rows->moveLast();
        state.statRowCount = rows->recordCount();
    }

    state.selectedStatistic =
        QString::fromLatin1(kChartColumns[std::size_t(instrument.id) % kChartColumns.size()]);
    qrx::RecordingChart chart;
    const qrx::StatisticChartHooks hooks{[] {}, [] {}, [] {}};
    qrx::chartStatistic(data1, data3, state, names, instrument.id, chart, locale, hooks);
    qrx::releaseInstrumentData(data1, data2, state);
}

} // namespace

void walkForecastFile(const QString& path) {
    const auto session = qrx::ForecastSession::open(path);
    (void)qrx::namesOtherVersion(session->readVersionNumber());
    if (const auto newest = qrx::newestForecastDate(session->statistics())) {
        if (const auto age = qrx::forecastAgeDays(*newest, QDate(2026, 12, 13)))
            (void)qrx::judgeForecastAge(*age);
    }
    const QLocale locale = QLocale::c();
    for (const qrx::Instrument& instrument : qrx::instruments()) {
        try {
            runInstrument(*session, path, instrument, locale);
        } catch (const qrx::DbError&) {
            // The window reports the failed query; the next instrument goes on.
        }
    }
}

} // namespace qrxfuzz
