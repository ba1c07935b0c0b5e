#include "JsonReport.h"

#include "core/FixedPoint4.h"

#include <cmath>
#include <stdexcept>

namespace qrxreport {

namespace {

const QString kNull = QStringLiteral("null");

QString optionalString(const QString& text) {
    return text.isEmpty() ? kNull : jsonString(text);
}

/// A held four-decimal value, written exactly: 1.73 is 1.7300, not 1.7299999999999999.
QString fourDecimals(qrx::FixedPoint4 value) {
    const qint64 count = value.tenThousandths();
    // Subtracting from unsigned zero also works for the lowest qint64, whose negation would
    // overflow. The sign is written apart because the whole part can be zero: -500 gives 0 and
    // 0500, hence -0.0500.
    const quint64 magnitude = count < 0 ? quint64(0) - quint64(count) : quint64(count);
    return QStringLiteral("%1%2.%3")
        .arg(count < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// The far level is an ordinary number; it is given at four decimals like the others.
QString fourDecimals(double value) {
    // A level that makes fromDouble() throw becomes null, so it does not end the whole report with
    // an exception.
    try {
        return fourDecimals(qrx::FixedPoint4::fromDouble(value));
    } catch (const std::exception&) {
        return kNull;
    }
}

QString levelsObject(const InstrumentReport& report) {
    if (!report.levels)
        return kNull;
    const qrx::StopLevels& levels = *report.levels;
    if (onlyStopProfit(levels))
        return jsonObject({{"stop_profit", fourDecimals(levels.profit.stop)},
                           {"profit_reentry", kNull},
                           {"profit_far", kNull},
                           {"stop_loss", kNull},
                           {"loss_reentry", kNull},
                           {"loss_far", kNull}});
    return jsonObject({{"stop_profit", fourDecimals(levels.profit.stop)},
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
    return jsonObject({{"signal", jsonString(panel.signalFrameCaption)},
                       {"next", jsonString(panel.adviceGridCaption)},
                       {"period", jsonString(panel.periodCaption)},
                       {"lines", jsonArray(lines)}});
}

QString recordObject(const InstrumentReport& report) {
    if (!report.track)
        return kNull;
    const qrx::PeriodRecord& record = report.track->record;
    return jsonObject({{"periods", QString::number(record.periods)},
                       {"profitable", QString::number(record.profitable)},
                       {"mean_result", jsonFigure(record.meanResult)}});
}

QString signalText(const InstrumentReport& report) {
    if (!report.signal)
        return kNull;
    return jsonString(qrx::signalWord(*report.signal));
}

QString instrumentObject(const InstrumentReport& report) {
    const auto& track = report.track;
    return jsonObject({
        {"id", QString::number(report.id)},
        {"name", optionalString(report.name)},
        {"window", jsonString(qrx::marketObjectName(report.window))},
        {"signal", signalText(report)},
        {"since", track ? jsonString(track->since.toString(Qt::ISODate)) : kNull},
        {"age_rows", track ? QString::number(track->ageRows) : kNull},
        {"close", jsonNumber(report.close)},
        {"levels", levelsObject(report)},
        {"texts", textsObject(report)},
        {"max_drawdown", track ? jsonFigure(track->maxDrawdown) : kNull},
        {"current_drawdown", track ? jsonFigure(track->currentDrawdown) : kNull},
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
    // The shortest text that reads back as the same double, so 0.1 stays 0.1. Unlike in figure(),
    // nothing is rounded away.
    return QString::number(*number, 'g', QLocale::FloatingPointShortest);
}

QString jsonFigure(std::optional<double> figure) {
    if (!figure || !std::isfinite(*figure))
        return kNull;
    return QString::number(*figure == 0 ? 0.0 : *figure, 'g', 12);
}

QString jsonBool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString jsonNull() {
    return QStringLiteral("null");
}

QString jsonObject(const std::vector<JsonMember>& members) {
    QStringList texts;
    for (const auto& [key, value] : members)
        texts << jsonString(QLatin1String(key)) + QStringLiteral(": ") + value;
    return QLatin1Char('{') + texts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString jsonArray(const QStringList& items) {
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString jsonLines(const char* key, const QStringList& objects) {
    const QString opening =
        QLatin1Char('{') + jsonString(QLatin1String(key)) + QStringLiteral(": [");
    if (objects.isEmpty())
        return opening + QStringLiteral("]}\n");
    return opening + QLatin1Char('\n') + objects.join(QStringLiteral(",\n")) +
           QStringLiteral("\n]}\n");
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
    return jsonLines("instruments", objects);
}

} // namespace qrxreport
