#include "market/TrackRecordRequest.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qrx {

namespace {

std::function<void(qint16)>& trackRecordHandler() {
    static std::function<void(qint16)> handler;
    return handler;
}

std::function<void()>& instrumentChosenHandler() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

void requestTrackRecord(qint16 id) {
    if (!trackRecordHandler() || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [id] {
            if (trackRecordHandler())
                trackRecordHandler()(id);
        },
        Qt::QueuedConnection);
}

void setTrackRecordHandler(std::function<void(qint16 id)> handler) {
    trackRecordHandler() = std::move(handler);
}

void tellInstrumentChosen() {
    if (instrumentChosenHandler())
        instrumentChosenHandler()();
}

void setInstrumentChosenHandler(std::function<void()> handler) {
    instrumentChosenHandler() = std::move(handler);
}

} // namespace qrx
