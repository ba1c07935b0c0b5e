#include "tools/fuzz/ForecastWalk.h"

#include "charts/RecordingChart.h"
#include "charts/StatisticChart.h"
#include "core/DbError.h"
#include "core/InstrumentCatalogue.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "forecast/ForecastVerdict.h"
#include "marketsession/MarketSession.h"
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

void runInstrument(const std::shared_ptr<const qrx::ForecastSession>& session, const QString& path,
                   const qrx::Instrument& instrument, const QLocale& locale) {
    qrx::Recordset& names = session->names();
    names.seek(QStringLiteral("="), instrument.id);
    if (names.hasCurrentRow())
        (void)names.value(QStringLiteral("Name")).toDisplayString();

    qrx::MarketSession market(session, path);
    market.bindInstrumentData(instrument.id);
    readAllRows(market.adviceSource().recordset());

    // The net-profit chart takes the row count, as the window's cycle does, before the
    // signal panel and the statistic chart that uses it.
    qrx::RecordingChart chart;
    market.plotNetProfit(instrument.id, chart, locale);
    qrx::SignalPanelTextView view;
    market.showSignalPanel(instrument.id, instrument.window, locale, view);

    market.state().selectedStatistic =
        QString::fromLatin1(kChartColumns[std::size_t(instrument.id) % kChartColumns.size()]);
    const qrx::StatisticChartHooks hooks{[] {}, [] {}, [] {}};
    market.chartStatistic(instrument.id, chart, locale, hooks);
    market.releaseInstrumentData();
}

} // namespace

void walkForecastSession(const std::shared_ptr<const qrx::ForecastSession>& session) {
    (void)qrx::judgeForecast(session->readVersionNumber(),
                             qrx::newestForecastDate(*session->database()), QDate(2026, 12, 13))
        .usable();
    const QString path = session->database()->path();
    const QLocale locale = QLocale::c();
    for (const qrx::Instrument& instrument : qrx::instruments()) {
        try {
            runInstrument(session, path, instrument, locale);
        } catch (const qrx::DbError&) {
            // The window reports the failed query; the next instrument goes on.
        }
    }
}

void walkForecastFile(const QString& path) {
    walkForecastSession(qrx::ForecastSession::open(path));
}

void walkSnapshotStream(const QString& path, const QByteArray& stream) {
    // The file's size bounds what a stream may claim (counts, rows, memory). A genuine
    // stream is smaller than its file (Jet pages carry a catalog and free space: the seeds'
    // streams are a quarter of their files or less) and, at fuzzing sizes, passes every
    // bound at its own size; so that size is one a file of the stream could have, and the
    // tightest: the bounds bite as hard as they can. A larger one would only loosen them.
    walkForecastSession(
        qrx::ForecastSession::open(qrx::Database::openStream(path, stream, stream.size())));
}

} // namespace qrxfuzz
