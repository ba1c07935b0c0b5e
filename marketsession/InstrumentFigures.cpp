#include "marketsession/InstrumentFigures.h"

#include "core/TextFormats.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "marketsession/InstrumentRows.h"
#include "marketsession/MarketSession.h"
#include "signals/SignalPanel.h"
#include "signals/StopLevelRoutine.h"

#include <QRegularExpression>
#include <cmath>
#include <exception>

namespace qrx {

namespace {

QDate newestDay(const DataSource& data1) {
    const Recordset* rows = data1.recordset();
    if (!rows || !rows->hasCurrentRow())
        return QDate();
    const Value date = rows->value(QStringLiteral("Date"));
    if (date.kind() != Value::Kind::DateTime)
        return QDate();
    return date.toDate();
}

/// The newest row's Close, when it is a finite number.
std::optional<double> closeOf(const Recordset& newest) {
    const Value close = newest.value(QStringLiteral("Close"));
    if (!close.isNumeric())
        return std::nullopt;
    const double number = close.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// The panel and the stop levels of the bound instrument, from its newest row.
void showPanelAndLevels(MarketSession& market, const ForecastSession& session,
                        const Instrument& instrument, const QLocale& locale,
                        InstrumentFigures& figures) {
    figures.outcome =
        market.showSignalPanel(instrument.id, instrument.window, locale, figures.panel);
    figures.newestDay = newestDay(market.statisticsSource());
    figures.newestDate =
        figures.newestDay.isValid() ? shortDateText(figures.newestDay, locale) : QString();
    const Recordset* rows = market.statisticsSource().recordset();
    if (figures.outcome == SignalPanelOutcome::Shown) {
        // The panel leaves Data1 on the newest row, whose Date, Close and Sign it read.
        const QString sign = rows->value(QStringLiteral("Sign")).toText();
        figures.signal = signalDirection(sign);
        figures.close = closeOf(*rows);
        figures.levels = newestStopLevels(signLetter(sign), *session.database(), instrument.id,
                                          instrument.window, locale);
    } else if (rows && rows->hasCurrentRow()) {
        figures.close = closeOf(*rows);
    }
}

} // namespace

InstrumentReading readInstrument(const std::shared_ptr<const ForecastSession>& session,
                                 const QString& path, qint16 id, const QLocale& locale) {
    const Instrument instrument = instrumentToRead(session, id);

    InstrumentReading reading;
    InstrumentFigures& figures = reading.figures;
    figures.id = id;
    figures.window = instrument.window;
    figures.name = instrumentName(*session, id);

    MarketSession market(session, path);
    market.bindInstrumentData(id);
    reading.rows = boundStatisticsRows(market);
    try {
        showPanelAndLevels(market, *session, instrument, locale, figures);
        figures.track = trackRecord(reading.rows.rows);
        figures.recentNetProfit = recentNetProfit(reading.rows.rows, kRecentMonths);
    } catch (const std::exception&) {
        reading.figuresFailure = std::current_exception();
        QString name = std::move(figures.name);
        figures = InstrumentFigures();
        figures.id = id;
        figures.window = instrument.window;
        figures.name = std::move(name);
    }
    market.releaseInstrumentData();
    return reading;
}

InstrumentFigures instrumentFigures(const std::shared_ptr<const ForecastSession>& session,
                                    const QString& path, qint16 id, const QLocale& locale) {
    InstrumentReading reading = readInstrument(session, path, id, locale);
    if (reading.figuresFailure)
        std::rethrow_exception(reading.figuresFailure);
    return std::move(reading.figures);
}

std::optional<double> stopProfitLevel(const InstrumentFigures& figures) {
    if (!figures.levels)
        return std::nullopt;
    return figures.levels->profit.stop.toDouble();
}

std::optional<double> stopLossLevel(const InstrumentFigures& figures) {
    if (!figures.levels || onlyStopProfit(*figures.levels))
        return std::nullopt;
    return figures.levels->loss.stop.toDouble();
}

std::optional<double> distancePercent(double close, double level) {
    if (close == 0)
        return std::nullopt;
    return (level - close) / std::fabs(close) * 100.0;
}

std::optional<double> distancePercent(std::optional<double> close, std::optional<double> level) {
    if (!close || !level)
        return std::nullopt;
    return distancePercent(*close, *level);
}

QString signedPercentText(std::optional<double> percent, const QLocale& locale) {
    if (!percent)
        return QString();
    const QString number = formatFixed(*percent, locale);
    // A rise gets its sign too; one that rounds to nothing stays unsigned.
    const bool rise = *percent > 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (rise ? QStringLiteral("+") : QString()) + number + QLatin1Char('%');
}

std::vector<double> recentNetProfit(const std::vector<StatisticsRow>& rows, int months) {
    std::vector<double> values;
    if (rows.empty())
        return values;
    const QDate from = rows.back().date.addMonths(-months);
    std::size_t first = rows.size();
    while (first > 0 && rows[first - 1].date > from)
        --first;
    for (std::size_t i = first; i < rows.size(); ++i)
        if (rows[i].netProfit)
            values.push_back(*rows[i].netProfit);
    return values;
}

} // namespace qrx
