/*
 * Builds an InstrumentReport by running the market window's own panel routine, and prints lists of
 * reports as text. reportInstrument sets up a market session for one instrument, lets the routine
 * fill report.panel, and then reads the close, levels and track record from the same statistics
 * source, so the routine has to run before those reads. blockText and tsvText both take their
 * values from fields, which matches kKeys by position.
 */
#include "SignalReport.h"

#include "core/TextFormats.h"
#include "forecast/DataSource.h"
#include "marketsession/MarketSession.h"
#include "signals/SignalPanel.h"
#include "signals/StopLevelRoutine.h"

#include <cmath>
#include <stdexcept>

namespace qrxreport {

namespace {

// Order and count must match the list in fields: the value at index i is printed under the key at
// index i, and blockText runs its index up to this list's size.
const QStringList kKeys = {"id",   "name",   "date",  "status", "colour", "signal",
                           "next", "period", "line0", "line1",  "line2",  "line3"};

// Moves the current row of the session's names, which later calls for other ids share, so each
// call seeks afresh.
QString instrumentName(qrx::Recordset& names, qint16 id) {
    names.seek(QStringLiteral("="), id);
    if (names.noMatch() || !names.hasCurrentRow())
        return QString();
    const qrx::Value name = names.value(QStringLiteral("Name"));
    return name.isNull() ? QString() : name.toText();
}

// Reads whichever row is current, so it gives the newest date just when the source already stands
// on that row.
QString newestDateText(const qrx::DataSource& data1, const QLocale& locale) {
    const qrx::Recordset* rows = data1.recordset();
    if (!rows || !rows->hasCurrentRow())
        return QString();
    const qrx::Value date = rows->value(QStringLiteral("Date"));
    if (date.kind() != qrx::Value::Kind::DateTime)
        return QString();
    return qrx::shortDateText(date.toDate(), locale);
}

/// The newest row's Close, when it is a finite number.
std::optional<double> closeOf(const qrx::Recordset& newest) {
    const qrx::Value close = newest.value(QStringLiteral("Close"));
    if (!close.isNumeric())
        return std::nullopt;
    const double number = close.toDouble();
    // NaN and the infinities count as numeric, so they need a test of their own to end up as a
    // missing close.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// Derived from the colour the panel set, not from report.signal; a caption colour other than the
// one for Buy gives "red".
QString colourText(const InstrumentReport& report) {
    if (report.outcome != qrx::SignalPanelOutcome::Shown)
        return QString();
    return report.panel.signalFrameColour ==
                   qrx::signalCaptionColourValue(qrx::SignalDirection::Buy)
               ? QStringLiteral("blue")
               : QStringLiteral("red");
}

QStringList fields(const InstrumentReport& report) {
    const qrx::SignalPanelTextView& panel = report.panel;
    return {QString::number(report.id), report.name,         report.newestDate,
            statusText(report.outcome), colourText(report),  panel.signalFrameCaption,
            panel.adviceGridCaption,    panel.periodCaption, panel.stopLines[0],
            panel.stopLines[1],         panel.stopLines[2],  panel.stopLines[3]};
}

} // namespace

InstrumentReport reportInstrument(const std::shared_ptr<const qrx::ForecastSession>& session,
                                  const QString& path, qint16 id, const QLocale& locale) {
    const auto instrument = qrx::instrumentById(id);
    if (!instrument)
        throw std::invalid_argument("instrument id outside 1 to 24");

    InstrumentReport report;
    report.id = id;
    report.window = instrument->window;
    report.name = instrumentName(session->names(), id);

    // Each report gets its own market session, so no bound rows carry over from one instrument to
    // the next; the forecast session behind it is shared.
    qrx::MarketSession market(session, path);
    market.bindInstrumentData(id);
    // Has to precede the date and close below, since it positions the source they read from.
    report.outcome = market.showSignalPanel(id, instrument->window, locale, report.panel);
    report.newestDate = newestDateText(market.statisticsSource(), locale);
    const qrx::Recordset* rows = market.statisticsSource().recordset();
    if (report.outcome == qrx::SignalPanelOutcome::Shown) {
        // The panel leaves Data1 on the newest row, whose Date, Close and Sign it read.
        const QString sign = rows->value(QStringLiteral("Sign")).toText();
        report.signal = qrx::signalDirection(sign);
        report.close = closeOf(*rows);
        report.levels = qrx::newestStopLevels(qrx::signLetter(sign), *session->database(), id,
                                              instrument->window, locale);
    } else if (rows && rows->hasCurrentRow()) {
        // An incomplete row can still have a usable close, for instance when just its Sign is
        // missing.
        report.close = closeOf(*rows);
    }
    if (rows) {
        // Does not depend on the outcome: an instrument that shows no signal still gets a track
        // record if its rows allow one.
        const std::vector<qrx::TrackRow> trackRows = qrx::trackRows(*rows->rows());
        report.track = qrx::trackRecord(trackRows);
    }
    market.releaseInstrumentData();
    return report;
}

QString statusText(qrx::SignalPanelOutcome outcome) {
    switch (outcome) {
    case qrx::SignalPanelOutcome::Shown:
        return QStringLiteral("ok");
    case qrx::SignalPanelOutcome::NoStatisticsRow:
        return QStringLiteral("no-rows");
    case qrx::SignalPanelOutcome::IncompleteRow:
        return QStringLiteral("incomplete-row");
    }
    return QString();
}

// Replaces character for character, so the length stays the same: a "\r\n" pair becomes two
// blanks.
QString oneLineText(QString value) {
    for (QChar& c : value)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return value;
}

// A name made up of blanks counts as missing, but a name that is used is returned untrimmed.
QString displayName(const InstrumentReport& report) {
    if (!report.name.trimmed().isEmpty())
        return report.name;
    const auto instrument = qrx::instrumentById(report.id);
    return instrument ? QString::fromLatin1(instrument->menuCaption) : QString();
}

QString blockText(const std::vector<InstrumentReport>& reports) {
    QString text;
    for (const InstrumentReport& report : reports) {
        const QStringList values = fields(report);
        for (int i = 0; i < kKeys.size(); ++i)
            text += kKeys[i] + QStringLiteral(": ") + oneLineText(values[i]) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return text;
}

QString tsvText(const std::vector<InstrumentReport>& reports) {
    // The header is written even for an empty list of reports.
    QString text = kKeys.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const InstrumentReport& report : reports) {
        QStringList values = fields(report);
        for (QString& value : values)
            value = oneLineText(value);
        text += values.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

} // namespace qrxreport
