#include "marketsession/InstrumentFigures.h"

#include "core/TextFormats.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "marketsession/MarketSession.h"
#include "signals/SignalPanel.h"
#include "signals/StopLevelRoutine.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace qrx {

namespace {

QString instrumentName(Recordset& names, qint16 id) {
    names.seek(QStringLiteral("="), id);
    if (names.noMatch() || !names.hasCurrentRow())
        return QString();
    const Value name = names.value(QStringLiteral("Name"));
    return name.isNull() ? QString() : name.toText();
}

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

} // namespace

InstrumentFigures instrumentFigures(const std::shared_ptr<const ForecastSession>& session,
                                    const QString& path, qint16 id, const QLocale& locale) {
    const auto instrument = instrumentById(id);
    if (!instrument)
        throw std::invalid_argument("instrument id outside 1 to 24");

    InstrumentFigures figures;
    figures.id = id;
    figures.window = instrument->window;
    figures.name = instrumentName(session->names(), id);

    MarketSession market(session, path);
    market.bindInstrumentData(id);
    figures.outcome = market.showSignalPanel(id, instrument->window, locale, figures.panel);
    figures.newestDay = newestDay(market.statisticsSource());
    figures.newestDate =
        figures.newestDay.isValid() ? shortDateText(figures.newestDay, locale) : QString();
    const Recordset* rows = market.statisticsSource().recordset();
    if (figures.outcome == SignalPanelOutcome::Shown) {
        // The panel leaves Data1 on the newest row, whose Date, Close and Sign it read.
        const QString sign = rows->value(QStringLiteral("Sign")).toText();
        figures.signal = signalDirection(sign);
        figures.close = closeOf(*rows);
        figures.levels = newestStopLevels(signLetter(sign), *session->database(), id,
                                          instrument->window, locale);
    } else if (rows && rows->hasCurrentRow()) {
        figures.close = closeOf(*rows);
    }
    if (rows) {
        const std::vector<TrackRow> trackRows = qrx::trackRows(*rows->rows());
        figures.track = trackRecord(trackRows);
        figures.recentNetProfit = recentNetProfit(trackRows, kRecentMonths);
    }
    market.releaseInstrumentData();
    return figures;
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

std::vector<double> recentNetProfit(const std::vector<TrackRow>& rows, int months) {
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
