// The desktop notification of a new forecast file, through a real session bus: the test
// starts dbus-daemon with a configuration and an address of its own, and a stand-in for
// the notification service that records what it is sent. A real writer (cp) replaces the
// program's file; the notification names the changes, the next replaces it, choosing it
// brings the board forward. Without a bus, on an address that leads nowhere and on a bus
// without the service, the program starts, switches and ends all the same.

#include "StartedProgram.h"
#include "TempDir.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/SignalBoardModel.h"
#include "marketsession/SignalChanges.h"
#include "shell/DesktopNotifier.h"
#include "shell/ForecastNews.h"
#include "shell/ForecastUpdates.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "support/SignalFiles.h"
#include "widgets/LegacyFonts.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

const QDate kFirst(2024, 3, 11);
const QDate kToday = kFirst.addDays(2); // the start-up file is a day old, the next of today

/// dbus-daemon as a session bus of the test's own, ended with the test.
class SessionBus {
public:
    bool start() {
        const QString config = m_folder.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                       "busconfig.dtd\">\n<busconfig><type>session</type>"
                       "<listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\" "
                       "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                       "</policy></busconfig>\n")
                       .arg(m_folder.filePath(QStringLiteral("bus")))
                       .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(10000))
            return false;
        while (!m_daemon.canReadLine())
            if (!m_daemon.waitForReadyRead(10000))
                return false;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~SessionBus() {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString address;

private:
    TempDir m_folder;
    QProcess m_daemon;
};

/// The stand-in notification service on a bus; its record is one line per Notify.
class StandIn {
public:
    bool start(const QString& busAddress, bool chooseDefault) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        m_service.setProcessEnvironment(environment);
        QStringList arguments{m_record};
        if (chooseDefault)
            arguments << QStringLiteral("--choose-default");
        m_service.start(QStringLiteral(QRX_NOTIFICATION_STAND_IN), arguments);
        while (!m_service.canReadLine())
            if (!m_service.waitForReadyRead(10000))
                return false;
        return m_service.readLine().trimmed() == "ready";
    }
    ~StandIn() {
        m_service.kill();
        m_service.waitForFinished(5000);
    }
    /// Each call: replaces_id, app_name, summary, body, actions.
    QList<QStringList> calls() const {
        QList<QStringList> calls;
        QFile file(m_record);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    calls << QString::fromUtf8(line).split(u'\t');
        return calls;
    }

private:
    TempDir m_folder;
    const QString m_record = m_folder.filePath(QStringLiteral("record"));
    QProcess m_service;
};

/// A folder whose QRX.ntw is the start-up file, and a folder elsewhere for the next files.
struct StartUpFolders {
    StartUpFolders() { threeTurnsBefore(kFirst).write(path); }
    TempDir m_folder;
    TempDir m_elsewhere;
    const QString path = m_folder.filePath(QStringLiteral("QRX.ntw"));
};

/// The program on its start-up folder, with a notifier on the bus given (none for an empty
/// address).
class Program : public StartUpFolders, public StartedProgram {
public:
    explicit Program(const QString& busAddress) : StartedProgram(m_folder.path(), kToday) {
        window->forecastNews().setNotifier(std::make_unique<qrx::DesktopNotifier>(busAddress));
        window->show();
    }

    /// Copies a file over the program's own with cp, as a user does, and waits for the
    /// program to switch to it.
    bool replaceWith(const forecastwriter::ForecastFixture& file) {
        const QString next = m_elsewhere.filePath(QStringLiteral("next.ntw"));
        file.write(next);
        QSignalSpy switched(&window->forecastUpdates(), &qrx::ForecastUpdates::forecastSwitched);
        const int status = QProcess::execute(QStringLiteral("cp"), {next, path});
        return status == 0 && switched.wait(30000);
    }
};

} // namespace

class DesktopNotificationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qrx::registerLegacyFontSubstitutes();
        QVERIFY2(m_bus.start(), "dbus-daemon could not be started");
    }

    void eachNewFileIsToldInANotificationThatTheNextReplaces() {
        StandIn service;
        QVERIFY(service.start(m_bus.address, false));
        Program program(m_bus.address);
        QVERIFY(program.started);

        QVERIFY(program.replaceWith(threeTurnsAfter(kFirst)));
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 1, 10000);
        const QString age =
            QStringLiteral("Forecast file \"%1\" of %2, 0 days old.")
                .arg(program.path, QLocale().toString(kToday, QLocale::ShortFormat));
        QStringList first = service.calls().at(0);
        QCOMPARE(first.value(0), QStringLiteral("0"));
        QCOMPARE(first.value(1), QStringLiteral("QUORAX"));
        QCOMPARE(first.value(2), QStringLiteral("QUORAX: 3 signals changed"));
        QCOMPARE(first.value(3), QStringLiteral("DAX 40: BUY → SELL\\nCoca Cola: SELL → BUY\\n"
                                                "Microsoft: SELL → BUY\\n") +
                                     age.toHtmlEscaped());
        QCOMPARE(first.value(4), QStringLiteral("default|Show the signal board"));
        // The status bar says the same.
        QCOMPARE(program.window->forecastMessage(),
                 age + QStringLiteral(" 3 signals changed: DAX 40 SELL, Coca Cola BUY, "
                                      "Microsoft BUY"));

        // The same file downloaded again: a new file, with nothing changed.
        QVERIFY(program.replaceWith(threeTurnsAfter(kFirst)));
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 2, 10000);
        const QStringList second = service.calls().at(1);
        QCOMPARE(second.value(0), QStringLiteral("1")); // in place of the first
        QCOMPARE(second.value(2), QStringLiteral("QUORAX: No signals changed"));
        QVERIFY(program.window->forecastMessage().endsWith(QStringLiteral("No signals changed.")));
    }

    // The user clicks the notification while a market window is open: the main window
    // comes forward with the board, which shows the changes.
    void choosingTheNotificationBringsTheBoard() {
        StandIn service;
        QVERIFY(service.start(m_bus.address, true));
        Program program(m_bus.address);
        QVERIFY(program.started);
        program.window->findChild<QAction*>(QStringLiteral("mnuIBM"))->trigger();
        QVERIFY(program.window->navigator().activeChild() != nullptr);
        QVERIFY(!program.window->navigator().signalBoard());

        QVERIFY(program.replaceWith(threeTurnsAfter(kFirst)));
        QTRY_VERIFY_WITH_TIMEOUT(program.window->navigator().signalBoard(), 10000);
        qrx::SignalBoardWindow* board = program.window->navigator().signalBoard();
        QCOMPARE(program.window->navigator().activeChild(), board);
        const qrx::SignalBoardModel& model = *board->model();
        QCOMPARE(model.cellText(model.rowOfInstrument(6), qrx::SignalBoardModel::ChangeColumn),
                 QStringLiteral("BUY → SELL"));
        QVERIFY(model.changedAt(model.rowOfInstrument(13)));
        QVERIFY(!model.changedAt(model.rowOfInstrument(1)));
    }

    // More changes than the bar has room for (48, twice each instrument's, more than any
    // two files give): the status bar takes at most four lines, its tooltip and accessible
    // name hold the whole sentence, and the notification names every change on a line.
    void aLongListOfChangesTakesFourLinesOfTheBarAndAllOfTheNotification() {
        StandIn service;
        QVERIFY(service.start(m_bus.address, false));
        Program program(m_bus.address);
        QVERIFY(program.started);
        QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
        std::vector<qrx::SignalChange> changes;
        for (int round = 0; round < 2; ++round)
            for (qint16 id = 1; id <= 24; ++id)
                changes.push_back({id, qrx::SignalDirection::Buy, qrx::SignalDirection::Sell, true,
                                   qrx::StopReached::None});
        // A message of one line first: the bar then grows by three lines at most.
        program.window->showForecastMessage(QStringLiteral("one line"));
        QTest::qWait(100);
        const int areaHeight = program.window->childArea()->height();

        // Told of the start-up's file, a day old.
        const QDate newest = kToday.addDays(-1);
        program.window->forecastNews().tellChanges(changes, program.path, newest);
        const QString age =
            QStringLiteral("Forecast file \"%1\" of %2, 1 day old.")
                .arg(program.path, QLocale().toString(newest, QLocale::ShortFormat));
        const QString sentence = age + u' ' + qrx::changesSentence(changes);
        QCOMPARE(program.window->forecastMessage(), sentence);
        auto* bar = program.window->findChild<QLabel*>(QStringLiteral("ForecastMessage"));
        QVERIFY(bar);
        QTest::qWait(100); // the bar's layout settles over more than one pass
        const int lines = bar->fontMetrics().lineSpacing();
        QVERIFY2(bar->heightForWidth(bar->width()) > 4 * lines, "the sentence fits in 4 lines");
        QVERIFY2(bar->height() <= 4 * lines + 2 * bar->margin(),
                 qPrintable(QString::number(bar->height())));
        QVERIFY(program.window->childArea()->height() >= areaHeight - 3 * lines);
        QCOMPARE(bar->toolTip(), sentence);
        QCOMPARE(bar->accessibleName(), sentence);

        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 1, 10000);
        const QStringList call = service.calls().at(0);
        QCOMPARE(call.value(2), QStringLiteral("QUORAX: 48 signals changed"));
        // Every change, then the age; escaped, as the service takes markup.
        QStringList body = qrx::changeLines(changes) << age;
        for (QString& line : body)
            line = line.toHtmlEscaped();
        QCOMPARE(body.size(), 49);
        QCOMPARE(call.value(3), body.join(QStringLiteral("\\n")));
    }

    // Without a bus, or without a service on it, nothing is shown and nothing waits: the
    // switch is as quick as ever and the program ends as usual.
    void withoutABusOrAServiceNothingFailsOrWaits_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no bus") << QString();
        QTest::newRow("an address that leads nowhere")
            << QStringLiteral("unix:path=/nonexistent/quorax-test-bus");
        QTest::newRow("a bus without the service") << m_bus.address;
    }

    void withoutABusOrAServiceNothingFailsOrWaits() {
        QFETCH(QString, address);
        auto program = std::make_unique<Program>(address);
        QVERIFY(program->started);
        QSignalSpy shown(&program->window->forecastNews().notifier(), &qrx::DesktopNotifier::shown);
        QVERIFY(program->replaceWith(threeTurnsAfter(kFirst)));
        QVERIFY(program->window->forecastMessage().contains(QStringLiteral("3 signals changed")));
        QTest::qWait(300);
        QCOMPARE(shown.count(), 0);
        QElapsedTimer ending;
        ending.start();
        program.reset();
        QVERIFY2(ending.elapsed() < 5000, qPrintable(QString::number(ending.elapsed())));
    }

private:
    SessionBus m_bus;
};

QTEST_MAIN(DesktopNotificationTest)
#include "DesktopNotificationTest.moc"
