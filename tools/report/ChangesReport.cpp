#include "ChangesReport.h"

#include "JsonReport.h"
#include "signals/SignalPanel.h"

#include <QStringList>

namespace qrxreport {

namespace {

QString directionJson(const std::optional<qrx::SignalDirection>& direction) {
    return direction ? jsonString(qrx::signalWord(*direction)) : jsonNull();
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
    return jsonNull();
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
        objects << jsonObject({{"id", QString::number(change.id)},
                               {"name", jsonString(qrx::changedInstrumentName(change.id))},
                               {"before", directionJson(change.before)},
                               {"after", directionJson(change.after)},
                               {"flipped", jsonBool(change.flipped())},
                               {"new_period", jsonBool(change.newPeriod)},
                               {"stop_reached", stopJson(change.stopReached)},
                               {"text", jsonString(qrx::changeText(change))}});
    return jsonLines("changes", objects);
}

} // namespace qrxreport
