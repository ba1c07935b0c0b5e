#include "shell/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QThread>
#include <QVariantMap>
#include <atomic>

namespace qrx {

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
const char* const kDefaultAction = "default";
/// How long the service may take to answer before the call counts as unanswered.
constexpr int kCallTimeoutMs = 10000;

QString nextConnectionName() {
    static std::atomic<int> count{0};
    return QStringLiteral("quorax-notifications-%1").arg(++count);
}

/// The body as plain text for a service that may read it as markup.
QString escapedBody(const QString& body) {
    return body.toHtmlEscaped();
}

} // namespace

DesktopNotifier::DesktopNotifier(QString busAddress, QObject* parent)
    : QObject(parent), m_busAddress(std::move(busAddress)), m_connectionName(nextConnectionName()) {
}

DesktopNotifier::~DesktopNotifier() {
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QString DesktopNotifier::sessionBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists())
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return QString();
}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    m_waiting = Notification{summary, body};
    if (m_connected)
        sendWaiting();
    else
        connectInBackground();
}

void DesktopNotifier::connectInBackground() {
    if (m_connecting || m_busAddress.isEmpty())
        return;
    m_connecting = true;
    // Connecting says hello to the bus and waits for its answer: never on this thread.
    QThread* thread = QThread::create([address = m_busAddress, name = m_connectionName] {
        QDBusConnection::connectToBus(address, name);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, &DesktopNotifier::connected);
    thread->start();
}

void DesktopNotifier::connected() {
    m_connecting = false;
    QDBusConnection bus(m_connectionName);
    if (!bus.isConnected()) {
        // No bus there now: forget the attempt, so that the next notification tries anew.
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_waiting.reset();
        return;
    }
    m_connected = true;
    // Any sender: looking up the service's owner would be a call that waits.
    bus.connect(QString(), QLatin1String(kPath), QLatin1String(kInterface),
                QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    sendWaiting();
}

void DesktopNotifier::sendWaiting() {
    if (!m_waiting || m_callRunning)
        return;
    const Notification notification = *m_waiting;
    m_waiting.reset();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("example.quorax.Quorax"));
    call << QStringLiteral("QUORAX") << m_shownId << QStringLiteral("example.quorax.Quorax")
         << notification.summary << escapedBody(notification.body)
         << QStringList{QLatin1String(kDefaultAction), QStringLiteral("Show the signal board")}
         << hints << int(-1);
    m_callRunning = true;
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection(m_connectionName).asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                m_callRunning = false;
                const QDBusPendingReply<uint> reply = *answered;
                // No service (or a failing one): nothing is shown, nothing to tell.
                if (!reply.isError()) {
                    m_shownId = reply.value();
                    emit shown(m_shownId);
                }
                sendWaiting();
            });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& actionKey) {
    if (m_shownId != 0 && id == m_shownId && actionKey == QLatin1String(kDefaultAction))
        emit defaultActionInvoked();
}

} // namespace qrx
