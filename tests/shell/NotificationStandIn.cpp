// A stand-in for the desktop's notification service: owns org.freedesktop.Notifications on
// the session bus it is given (DBUS_SESSION_BUS_ADDRESS) and appends each Notify call it
// is sent to a record file, one line of tab-separated fields: replaces_id, app_name,
// summary, body (line breaks as "\n"), the actions joined by "|". It answers each with a
// new id, and with --choose-default it then chooses the notification's default action
// (the ActionInvoked signal), as a user clicking it would. Prints "ready" once it owns
// the name.
//
// Usage: qrx-notification-stand-in RECORD [--choose-default]

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

namespace {

const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    Notifications(QString record, bool chooseDefault)
        : m_record(std::move(record)), m_chooseDefault(chooseDefault) {}

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& /*appIcon*/,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& /*hints*/, int /*expireTimeout*/) {
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        QFile file(m_record);
        if (file.open(QIODevice::Append)) {
            const QStringList fields = {QString::number(replacesId), appName, summary,
                                        QString(body).replace(u'\n', QStringLiteral("\\n")),
                                        actions.join(u'|')};
            file.write(fields.join(u'\t').toUtf8() + '\n');
        }
        if (m_chooseDefault)
            QTimer::singleShot(50, this, [id] {
                QDBusMessage chosen =
                    QDBusMessage::createSignal(QLatin1String(kPath), QLatin1String(kInterface),
                                               QStringLiteral("ActionInvoked"));
                chosen << id << QStringLiteral("default");
                QDBusConnection::sessionBus().send(chosen);
            });
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    QString m_record;
    bool m_chooseDefault;
    uint m_lastId = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: qrx-notification-stand-in RECORD [--choose-default]\n");
        return 2;
    }
    Notifications service(arguments.at(1), arguments.contains(QStringLiteral("--choose-default")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QLatin1String(kPath), &service, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QLatin1String(kInterface))) {
        std::fprintf(stderr, "qrx-notification-stand-in: can't own %s: %s\n", kInterface,
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "NotificationStandIn.moc"
