#include "SignalReport.h"

#include "signals/SignalPanel.h"

namespace qrxreport {

namespace {

// Order and count must match the list in fields: the value at index i is printed under the key at
// index i, and blockText runs its index up to this list's size.
const QStringList kKeys = {"id",   "name",   "date",  "status", "colour", "signal",
                           "next", "period", "line0", "line1",  "line2",  "line3"};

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
    return qrx::instrumentFigures(session, path, id, locale);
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
