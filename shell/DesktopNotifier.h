#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace qrx {

/// One desktop notification at a time through the freedesktop.org notification service
/// (`org.freedesktop.Notifications` on the session bus): each new one takes the place of
/// the one before (its replaces_id), and its default action is reported by
/// defaultActionInvoked.
///
/// Nothing here makes the program wait: the connection to the bus is made in a thread of
/// its own, and the call to the service is sent without waiting for its answer. Without a
/// session bus, or without a service on it, nothing is shown and nothing fails; the next
/// notification tries again.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    /// On the bus at `busAddress`; an empty one is no bus at all.
    explicit DesktopNotifier(QString busAddress = sessionBusAddress(), QObject* parent = nullptr);
    ~DesktopNotifier() override;

    /// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the bus socket in
    /// XDG_RUNTIME_DIR where there is one, else empty. Never a bus started for the
    /// program (no autolaunch): a desktop without a bus shows no notifications.
    static QString sessionBusAddress();

    /// Shows `summary` with `body` (plain text, one line per item) in place of the
    /// notification shown before.
    void notify(const QString& summary, const QString& body);

signals:
    /// The user chose the notification itself (its default action).
    void defaultActionInvoked();
    /// The service showed a notification under `id` (for the tests).
    void shown(uint id);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);

private:
    struct Notification {
        QString summary;
        QString body;
    };
    void connectInBackground();
    void connected();
    void sendWaiting();

    const QString m_busAddress;
    const QString m_connectionName;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_callRunning = false; ///< the id to replace comes with the answer
    std::optional<Notification> m_waiting;
    uint m_shownId = 0;
};

} // namespace qrx
