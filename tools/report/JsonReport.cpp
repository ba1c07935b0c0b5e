#include "JsonReport.h"

#include "core/FixedPoint4.h"

#include <cmath>
#include <stdexcept>

namespace qrxreport {

namespace {

const QString kNull = QStringLiteral("null");

using Field = std::pair<const char*, QString>;

QString object(const std::vector<Field>& fields) {
    QStringList members;
    for (const auto& [key, value] : fields)
        members << jsonString(QLatin1String(key)) + QStringLiteral(": ") + value;
    return QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString optionalString(const QString& text) {
    return text.isEmpty() ? kNull : jsonString(text);
}

/// A held four-decimal value, written exactly: 1.73 is 1.7300, not 1.7299999999999999.
QString fourDecimals(qrx::FixedPoint4 value) {
    const qint64 count = value.tenThousandths();
    const quint64 magnitude = count < 0 ? quint64(0) - quint64(count) : quint64(count);
    return QStringLiteral("%1%2.%3")
        .arg(count < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// The far level is an ordinary number; it is given at four decimals like the others.
QString fourDecimals(double value) {
    try {
        return fourDecimals(qrx::FixedPoint4::fromDouble(value));
    } catch (const std::exception&) {
        return kNull;
    }
}

// Differences of stored numbers carry binary noise (30.11 - 25.71 is 4.400000000000006);
// twelve significant digits drop it and keep every digit a net profit is written with.
QString figure(double value) {
    if (!std::isfinite(value))
        return kNull;
    return QString::number(value == 0 ? 0.0 : value, 'g', 12);
}

QString levelsObject(const InstrumentReport& report) {
    if (!report.levels)
        return kNull;
    const qrx::StopLevels& levels = *report.levels;
    if (onlyStopProfit(levels))
        return object({{"stop_profit", fourDecimals(levels.profit.stop)},
                       {"profit_reentry", kNull},
                       {"profit_far", kNull},
                       {"stop_loss", kNull},
                       {"loss_reentry", kNull},
                       {"loss_far", kNull}});
    return object({{"stop_profit", fourDecimals(levels.profit.stop)},
                   {"profit_reentry", fourDecimals(levels.profit.reentry)},
                   {"profit_far", fourDecimals(levels.profit.far)},
                   {"stop_loss", fourDecimals(levels.loss.stop)},
                   {"loss_reentry", fourDecimals(levels.loss.reentry)},
                   {"loss_far", fourDecimals(levels.loss.far)}});
}

QString textsObject(const InstrumentReport& report) {
    if (report.outcome != qrx::SignalPanelOutcome::Shown)
        return kNull;
    const qrx::SignalPanelTextView& panel = report.panel;
    QStringList lines;
    for (const QString& line : panel.stopLines)
        lines << jsonString(line);
    return object(
        {{"signal", jsonString(panel.signalFrameCaption)},
         {"next", jsonString(panel.adviceGridCaption)},
         {"period", jsonString(panel.periodCaption)},
         {"lines", QLatin1Char('[') + lines.join(QStringLiteral(", ")) + QLatin1Char(']')}});
}

QString recordObject(const InstrumentReport& report) {
    if (!report.track)
        return kNull;
    const qrx::PeriodRecord& record = report.track->record;
    return object({{"periods", QString::number(record.periods)},
                   {"profitable", QString::number(record.profitable)},
                   {"mean_result", record.meanResult ? figure(*record.meanResult) : kNull}});
}

QString signalText(const InstrumentReport& report) {
    if (!report.signal)
        return kNull;
    return jsonString(qrx::signalWord(*report.signal));
}

QString instrumentObject(const InstrumentReport& report) {
    const auto& track = report.track;
    return object({
        {"id", QString::number(report.id)},
        {"name", optionalString(report.name)},
        {"window", jsonString(qrx::marketObjectName(report.window))},
        {"signal", signalText(report)},
        {"since", track ? jsonString(track->since.toString(Qt::ISODate)) : kNull},
        {"age_rows", track ? QString::number(track->ageRows) : kNull},
        {"close", jsonNumber(report.close)},
        {"levels", levelsObject(report)},
        {"texts", textsObject(report)},
        {"max_drawdown", track ? figure(track->maxDrawdown) : kNull},
        {"current_drawdown", track ? figure(track->currentDrawdown) : kNull},
        {"record", recordObject(report)},
    });
}

} // namespace

QString jsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString jsonNumber(std::optional<double> number) {
    if (!number || !std::isfinite(*number))
        return kNull;
    return QString::number(*number, 'g', QLocale::FloatingPointShortest);
}

QString jsonText(const std::vector<InstrumentReport>& reports) {
    return jsonText(reports, {});
}

QString jsonText(const std::vector<InstrumentReport>& reports,
                 const std::vector<QString>& records) {
    QStringList objects;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        QString object = instrumentObject(reports[i]);
        if (i < records.size()) {
            object.chop(1);
            object += QStringLiteral(", \"track_record\": ") + records[i] + QLatin1Char('}');
        }
        objects << object;
    }
    if (objects.isEmpty())
        return QStringLiteral("{\"instruments\": []}\n");
    return QStringLiteral("{\"instruments\": [\n") + objects.join(QStringLiteral(",\n")) +
           QStringLiteral("\n]}\n");
}

} // namespace qrxreport
