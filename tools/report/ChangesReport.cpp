#include "ChangesReport.h"

#include "JsonReport.h"
#include "signals/SignalPanel.h"

#include <QStringList>

namespace qrxreport {

namespace {

const QString kJsonNull = QStringLiteral("null");

QString directionJson(const std::optional<qrx::SignalDirection>& direction) {
    return direction ? jsonString(qrx::signalWord(*direction)) : kJsonNull;
}

QString stopJson(qrx::StopReached stop) {
    switch (stop) {
    case qrx::StopReached::StopProfit:
        return jsonString(QStringLiteral("stop_profit"));
    case qrx::StopReached::StopLoss:
        return jsonString(QStringLiteral("stop_loss"));
    case qrx::StopReached::None:
        break;
    }
    return kJsonNull;
}

QString jsonBool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString changesText(const std::vector<qrx::SignalChange>& changes) {
    QString text;
    for (const qrx::SignalChange& change : changes)
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(change.id, 2)
                    .arg(qrx::changedInstrumentName(change.id), -16)
                    .arg(qrx::changeText(change));
    return text;
}

QString changesJson(const std::vector<qrx::SignalChange>& changes) {
    QStringList objects;
    for (const qrx::SignalChange& change : changes)
        objects << QStringLiteral("{\"id\": %1, \"name\": %2, \"before\": %3, \"after\": %4, "
                                  "\"flipped\": %5, \"new_period\": %6, \"stop_reached\": %7, "
                                  "\"text\": %8}")
                       .arg(change.id)
                       .arg(jsonString(qrx::changedInstrumentName(change.id)),
                            directionJson(change.before), directionJson(change.after),
                            jsonBool(change.flipped()), jsonBool(change.newPeriod),
                            stopJson(change.stopReached), jsonString(qrx::changeText(change)));
    if (objects.isEmpty())
        return QStringLiteral("{\"changes\": []}\n");
    return QStringLiteral("{\"changes\": [\n") + objects.join(QStringLiteral(",\n")) +
           QStringLiteral("\n]}\n");
}

} // namespace qrxreport
