// One forecast file at a time, through the real start-up and a real market window: whatever
// else lies in the program's folder, everything one refresh cycle shows (signal captions,
// grids, chart title, stop levels, statistic chart) comes from the file the start-up
// opened and checked, until another program writes a newer file in its place: once that
// is written whole and judged sound, every item comes from it; a file that is not sound
// changes nothing but the status bar's message.

#include "ModalCloser.h"
#include "StartedProgram.h"
#include "TempDir.h"
#include "charts/Graph.h"
#include "core/AppState.h"
#include "forecast/FileImage.h"
#include "forecast/ForecastSession.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/GridTableModel.h"
#include "marketsession/MarketSession.h"
#include "marketsession/SignalBoardModel.h"
#include "shell/ForecastUpdates.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "tools/demo/ForecastWriter.h"
#include "widgets/LegacyFonts.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

using forecastwriter::ForecastFixture;

namespace {

const QDate kToday(2024, 3, 13);
constexpr qint16 kIbm = 16;

// Two sound files that differ in everything a window shows of IBM: the demo generator's
// rows from other seeds and newest dates, and another name.
ForecastFixture startUpFile() {
    return ForecastFixture::complete(kToday, 40, 1);
}

ForecastFixture otherFile() {
    ForecastFixture fixture = ForecastFixture::complete(kToday.addDays(-1), 40, 7);
    for (auto& row : fixture.content().names)
        if (row.id == kIbm)
            row.name = "International Business Machines";
    return fixture;
}

/// What one refresh cycle left on show in a market window, item by item.
struct Shown {
    QString signalCaption;
    QString nextSignalCaption;
    QString periodCaption;
    QString stopLines;
    QString statisticsGrid; ///< the row count and the newest row, as the grid shows them
    QString adviceGrid;
    QString chartTitle;
    QString statisticChart; ///< title, point count, first and last value of the Close chart

    QStringList items() const {
        return {signalCaption,  nextSignalCaption, periodCaption, stopLines,
                statisticsGrid, adviceGrid,        chartTitle,    statisticChart};
    }
};

QString rowText(const qrx::GridTableModel& model, int row) {
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c)
        cells << model.displayText(row, c);
    return cells.join(u'|');
}

Shown shownIn(qrx::MarketWindow& window) {
    Shown shown;
    shown.signalCaption = window.signalFrame()->title();
    shown.nextSignalCaption = window.adviceGrid()->caption();
    shown.periodCaption = window.stopLevelFrame()->title();
    for (int i = 0; i < 4; ++i)
        shown.stopLines += window.stopLevelPanel(i)->text() + u'\n';
    const qrx::GridTableModel& stats = *window.statisticsGrid()->model();
    shown.statisticsGrid =
        QString::number(stats.rowCount()) + u':' +
        (stats.rowCount() > 0 ? rowText(stats, stats.rowCount() - 1) : QString());
    const qrx::GridTableModel& advice = *window.adviceGrid()->model();
    for (int r = 0; r < advice.rowCount(); ++r)
        shown.adviceGrid += rowText(advice, r) + u'\n';
    shown.chartTitle = window.chart().property(qrx::ChartProperty::Title).toString();

    // The statistic chart of Close, as a click on its header starts it.
    window.state().selectedStatistic = QStringLiteral("Close");
    window.session().chartStatistic(qrx::appState().currentInstrumentId, window.chart(),
                                    QLocale::c(), {[] {}, [] {}, [] {}});
    auto* graph = qobject_cast<qrx::Graph*>(window.chartWidget());
    const auto& values = graph->state().values();
    shown.statisticChart = window.chart().property(qrx::ChartProperty::Title).toString() +
                           QStringLiteral(" %1 points").arg(values.size());
    if (!values.empty())
        shown.statisticChart += QStringLiteral(" %1..%2").arg(values.front()).arg(values.back());
    return shown;
}

/// The program started on a folder of today's files.
class Program : public StartedProgram {
public:
    explicit Program(const QString& folder) : StartedProgram(folder, kToday) {}

    /// The menu command "Stocks NYSE" > "IBM": the market window and its whole cycle.
    qrx::MarketWindow* chooseIbm() {
        auto* item = window->findChild<QAction*>(QStringLiteral("mnuIBM"));
        if (!item)
            return nullptr;
        item->trigger();
        return qobject_cast<qrx::MarketWindow*>(window->navigator().activeChild());
    }

    /// The signal board's button, with IBM's row made the current one.
    qrx::SignalBoardWindow* openBoardAtIbm() {
        window->navigator().openSignalBoard();
        auto* board = qobject_cast<qrx::SignalBoardWindow*>(window->navigator().activeChild());
        if (board)
            board->setCurrentInstrument(kIbm);
        return board;
    }
};

/// The program started on a folder whose `QRX.ntw` is the start-up file, and a folder
/// elsewhere where a test writes the file that is to replace it.
struct ReplacementScene {
    TempDir folder;
    const QString path = folder.filePath(QStringLiteral("QRX.ntw"));
    const bool written = (startUpFile().write(path), true);
    Program program{folder.path()};
    TempDir elsewhere;
    const QString next = elsewhere.filePath(QStringLiteral("next.ntw"));
    qrx::MarketWindow* window = nullptr;
    std::shared_ptr<qrx::ForecastSession> startUpSession;

    /// The menu command for IBM, as the user's last command before the new file comes.
    bool openIbm() {
        window = program.chooseIbm();
        startUpSession = qrx::appState().session;
        return program.started && window;
    }
};

/// Runs a program of its own that writes the forecast file, as a user's copy does, and
/// waits for it: nothing the program does may make it wait.
void runWriter(const QString& command) {
    QProcess writer;
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
}

QString quotedPath(const QString& path) {
    return u'\'' + path + u'\'';
}

/// Runs `action` when the widget is hidden, for as long as it lives.
class HideHook : public QObject {
public:
    HideHook(QWidget* widget, std::function<void()> action)
        : m_widget(widget), m_action(std::move(action)) {
        widget->installEventFilter(this);
    }
    ~HideHook() override {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Hide && m_action)
            std::exchange(m_action, {})();
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_action;
};

/// What the IBM window shows when the folder holds only this file.
Shown shownForOnly(const ForecastFixture& file) {
    TempDir folder;
    file.write(folder.filePath(QStringLiteral("QRX.ntw")));
    Program program(folder.path());
    qrx::MarketWindow* window = program.chooseIbm();
    if (!program.started || !window)
        return {};
    return shownIn(*window);
}

/// The board's copied lines without their Change column, which tells how the file came.
QString figuresOnly(const QString& copied) {
    QStringList lines = copied.split(u'\n');
    for (QString& line : lines) {
        QStringList cells = line.split(u'\t');
        if (cells.size() > qrx::SignalBoardModel::ChangeColumn)
            cells.removeAt(qrx::SignalBoardModel::ChangeColumn);
        line = cells.join(u'\t');
    }
    return lines.join(u'\n');
}

/// IBM's row of the signal board, with its header line, when the folder holds only this
/// file, without the Change column.
QString boardRowForOnly(const ForecastFixture& file) {
    TempDir folder;
    file.write(folder.filePath(QStringLiteral("QRX.ntw")));
    Program program(folder.path());
    qrx::SignalBoardWindow* board = program.openBoardAtIbm();
    return program.started && board ? figuresOnly(board->selectionText()) : QString();
}

} // namespace

class OneForecastFileTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qrx::registerLegacyFontSubstitutes();
        m_fromStartUpFile = shownForOnly(startUpFile());
        m_fromOtherFile = shownForOnly(otherFile());
        // The two files must differ in every item, or the checks below prove nothing.
        const QStringList a = m_fromStartUpFile.items();
        const QStringList b = m_fromOtherFile.items();
        for (int i = 0; i < a.size(); ++i) {
            QVERIFY2(!a[i].isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(a[i] != b[i], qPrintable(a[i]));
        }
        TempDir folder;
        startUpFile().write(folder.filePath(QStringLiteral("a.ntw")));
        otherFile().write(folder.filePath(QStringLiteral("b.ntw")));
        QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("a.ntw"))).size(),
                 QFileInfo(folder.filePath(QStringLiteral("b.ntw"))).size());
    }

    // `QRX.ntw` is the file of the run; a `qrx.ntw` beside it is another file that no
    // window reads.
    void aSecondNameInAnotherCaseIsNotRead() {
        TempDir folder;
        startUpFile().write(folder.filePath(QStringLiteral("QRX.ntw")));
        otherFile().write(folder.filePath(QStringLiteral("qrx.ntw")));
        Program program(folder.path());
        QVERIFY(program.started);
        QVERIFY(program.notices.isEmpty());
        QCOMPARE(qrx::appState().forecastFile, folder.filePath(QStringLiteral("QRX.ntw")));
        qrx::MarketWindow* window = program.chooseIbm();
        QVERIFY(window);
        QCOMPARE(shownIn(*window).items(), m_fromStartUpFile.items());
    }

    // Without the exact name, the first name in sorted order that matches in any case.
    void withoutTheExactNameTheFirstMatchInSortedOrderIsRead() {
        TempDir folder;
        startUpFile().write(folder.filePath(QStringLiteral("QRX.NTW")));
        otherFile().write(folder.filePath(QStringLiteral("qrx.ntw")));
        Program program(folder.path());
        QVERIFY(program.started);
        QCOMPARE(qrx::appState().forecastFile, folder.filePath(QStringLiteral("QRX.NTW")));
        qrx::MarketWindow* window = program.chooseIbm();
        QVERIFY(window);
        QCOMPARE(shownIn(*window).items(), m_fromStartUpFile.items());
    }

    // Before the program has looked at a file copied over `QRX.ntw` (its event loop has
    // not run), choosing the instrument again shows the start-up's file in every item:
    // nothing reads the file on disk but the whole reading of a replacement.
    void aFileCopiedInIsNotReadBeforeItIsJudged() {
        ReplacementScene scene;
        Program& program = scene.program;
        QVERIFY(program.started);
        qrx::MarketWindow* window = program.chooseIbm();
        QVERIFY(window);
        QCOMPARE(shownIn(*window).items(), m_fromStartUpFile.items());

        otherFile().write(scene.next);
        QVERIFY(QFile::remove(scene.path));
        QVERIFY(QFile::copy(scene.next, scene.path));

        window = program.chooseIbm();
        QVERIFY(window);
        QCOMPARE(shownIn(*window).items(), m_fromStartUpFile.items());
        // The window's own toolbar runs the same cycle: IBM is button 4 of Nyse1.
        window->clickToolbarButton(4);
        QCOMPARE(shownIn(*window).items(), m_fromStartUpFile.items());
    }

    // Another program replaces the file while the IBM window is open. A replacement that
    // is sound is judged as at start-up (its notices, in order) and then shown by every
    // item of the window at once, the status bar naming the file and its date; one that
    // is not leaves every item as it was and says what was wrong.
    void aReplacementIsShownOnceJudged_data() {
        QTest::addColumn<QString>("writer"); // %1 the file in use, %2 the replacement
        QTest::addColumn<int>("replacement");
        QTest::addColumn<bool>("switches");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QString>("message");
        enum { Other, Damaged, Future, Old, NewVersion, WithSqliteTable, ColumnMissing };
        QTest::newRow("cp in place")
            << "cp %2 %1" << int(Other) << true << QStringList() << "Forecast file \"";
        QTest::newRow("renamed into place") << "cp %2 %1.part && mv %1.part %1" << int(Other)
                                            << true << QStringList() << "Forecast file \"";
        // With a pause shorter than the program waits for a file to stop changing.
        QTest::newRow("written in two steps")
            << "head -c 5000 %2 > %1; sleep 0.03; tail -c +5001 %2 >> %1" << int(Other) << true
            << QStringList() << "Forecast file \"";
        // Only the change time tells this one: the start-up file and the new one are of
        // one size (initTestCase).
        QTest::newRow("cp -p with the same size and time")
            << "touch -r %1 %1.time && cp %2 %1 && touch -r %1.time %1" << int(Other) << true
            << QStringList() << "Forecast file \"";
        QTest::newRow("damaged") << "cp %2 %1" << int(Damaged) << false << QStringList()
                                 << "is not a Jet database";
        // A sound header, then a hole: refused by its size before any of it is copied.
        QTest::newRow("2 GiB, renamed into place")
            << "head -c 4096 %2 > %1.part && truncate -s 2G %1.part && mv %1.part %1" << int(Other)
            << false << QStringList()
            << "is too large for a forecast file: 2147483648 bytes (2048 MiB), more than the "
               "limit of 256 MiB";
        QTest::newRow("future-dated")
            << "cp %2 %1" << int(Future) << false << QStringList() << "later than today";
        QTest::newRow("vanished") << "rm %1 # %2" << int(Other) << false << QStringList()
                                  << "is gone";
        QTest::newRow("old") << "cp %2 %1" << int(Old) << true
                             << QStringList{QStringLiteral("NetworkUp")} << "Forecast file \"";
        QTest::newRow("new version")
            << "cp %2 %1" << int(NewVersion) << true
            << QStringList{QStringLiteral("NetworkNew"), QStringLiteral("NetworkUp")}
            << "Forecast file \"";
        // A name SQLite keeps for itself is a table like any other.
        QTest::newRow("a table named sqlite_stat1 beside the forecast")
            << "cp %2 %1" << int(WithSqliteTable) << true << QStringList() << "Forecast file \"";
        // The views could not fill themselves from it: refused before the switch.
        QTest::newRow("a column the windows read missing")
            << "cp %2 %1" << int(ColumnMissing) << false << QStringList()
            << "no such column: AvgLoss";
    }

    void aReplacementIsShownOnceJudged() {
        QFETCH(QString, writer);
        QFETCH(int, replacement);
        QFETCH(bool, switches);
        QFETCH(QStringList, notices);
        QFETCH(QString, message);

        ReplacementScene scene;
        QVERIFY(scene.openIbm());
        ForecastFixture file = otherFile();
        switch (replacement) {
        case 1: // damaged
            QVERIFY(overwriteFile(scene.next, QByteArray(1000, 'x')));
            break;
        case 2: // dated tomorrow
            file = ForecastFixture::complete(kToday.addDays(1), 40, 7);
            break;
        case 3: // three days old
            file = ForecastFixture::complete(kToday.addDays(-3), 40, 7);
            break;
        case 4: // names another program version, and three days old
            file = ForecastFixture::complete(kToday.addDays(-3), 40, 7);
            file.setVersion("2.000");
            break;
        case 5:
            file.addTable(
                {"sqlite_stat1",
                 {{"tbl", jetw::ColumnType::Text, 50}, {"stat", jetw::ColumnType::Text, 50}},
                 {{std::string("stat"), std::string("40 1")}},
                 {}});
            break;
        case 6:
            file.omitColumn("stat", "AvgLoss");
            break;
        }
        if (replacement != 1)
            file.write(scene.next);

        ModalCloser closer;
        QSignalSpy switched(&scene.program.window->forecastUpdates(),
                            &qrx::ForecastUpdates::forecastSwitched);
        QSignalSpy refused(&scene.program.window->forecastUpdates(),
                           &qrx::ForecastUpdates::forecastRefused);
        // The writer runs while the program goes on with its events, as it would.
        QProcess process;
        process.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), writer.arg(quotedPath(scene.path), quotedPath(scene.next))});
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning &&
                                     switched.count() + refused.count() > 0,
                                 30000);
        QCOMPARE(process.exitCode(), 0);
        QTest::qWait(300); // no second outcome follows

        const QString shown = scene.program.window->forecastMessage();
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QVERIFY2(shown.contains(scene.path), qPrintable(shown));
        QCOMPARE(closer.seenNames(), notices);
        QCOMPARE(scene.program.window->navigator().activeChild(), scene.window);
        if (!switches) {
            QVERIFY2(shown.contains(QStringLiteral("still shows the forecast of")),
                     qPrintable(shown));
            QCOMPARE(switched.count(), 0);
            QCOMPARE(qrx::appState().session, scene.startUpSession);
            QCOMPARE(shownIn(*scene.window).items(), m_fromStartUpFile.items());
            return;
        }
        QCOMPARE(refused.count(), 0);
        QCOMPARE(switched.count(), 1);
        const QDate newest =
            replacement == 0 || replacement == 5 ? kToday.addDays(-1) : kToday.addDays(-3);
        QCOMPARE(switched.at(0).at(0).toString(), scene.path);
        QCOMPARE(switched.at(0).at(1).toDate(), newest);
        QVERIFY2(shown.contains(QLocale().toString(newest, QLocale::ShortFormat)),
                 qPrintable(shown));
        QVERIFY(qrx::appState().session != scene.startUpSession);
        QCOMPARE(qrx::appState().currentInstrumentId, kIbm);
        if (replacement == 0 || replacement == 5)
            QCOMPARE(shownIn(*scene.window).items(), m_fromOtherFile.items());
        else
            QVERIFY(shownIn(*scene.window).items() != m_fromStartUpFile.items());
    }

    // A replacement read while a market window's cycle runs (it lets pending events run)
    // waits for the cycle's end, so that the cycle reads one file throughout; the window
    // then shows the new file.
    void aReplacementWaitsForTheCycleUnderWay() {
        ReplacementScene scene;
        QVERIFY(scene.openIbm());
        otherFile().write(scene.next);

        QSignalSpy switched(&scene.program.window->forecastUpdates(),
                            &qrx::ForecastUpdates::forecastSwitched);
        bool waitedInCycle = false;
        bool switchedInCycle = false;
        bool readInCycle = false;
        QObject::connect(
            scene.window->statisticsSource(), &qrx::DataSource::recordsetChanged, scene.window,
            [&] {
                if (std::exchange(waitedInCycle, true))
                    return;
                // Until the replacement is read whole and its switch waits.
                readInCycle = QTest::qWaitFor(
                    [&] { return scene.program.window->forecastUpdates().switchWaiting(); }, 30000);
                switchedInCycle =
                    qrx::appState().session != scene.startUpSession || switched.count() > 0;
            });
        runWriter(QStringLiteral("cp %2 %1").arg(quotedPath(scene.path), quotedPath(scene.next)));
        scene.window->clickToolbarButton(4);
        QVERIFY(waitedInCycle);
        QVERIFY(readInCycle);
        QVERIFY(!switchedInCycle);
        QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 1, 30000);
        QCOMPARE(shownIn(*scene.window).items(), m_fromOtherFile.items());
    }

    // The signal board, open when a replacement comes, shows the new file's figures in
    // place of the old ones, with its current instrument kept.
    void theSignalBoardFollowsAReplacement() {
        // Each program on a file of its own first: one program runs at a time.
        const QString fromStartUpFile = boardRowForOnly(startUpFile());
        const QString fromOtherFile = boardRowForOnly(otherFile());
        QVERIFY(fromStartUpFile != fromOtherFile);
        ReplacementScene scene;
        Program& program = scene.program;
        const QString& path = scene.path;
        const QString& next = scene.next;
        QVERIFY(program.started);
        qrx::SignalBoardWindow* board = program.openBoardAtIbm();
        QVERIFY(board);
        QCOMPARE(figuresOnly(board->selectionText()), fromStartUpFile);
        otherFile().write(next);

        QSignalSpy switched(&program.window->forecastUpdates(),
                            &qrx::ForecastUpdates::forecastSwitched);
        runWriter(QStringLiteral("cp %2 %1").arg(quotedPath(path), quotedPath(next)));
        QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 1, 30000);
        QCOMPARE(program.window->navigator().activeChild(), board);
        QCOMPARE(board->currentInstrument(), kIbm);
        QCOMPARE(figuresOnly(board->selectionText()), fromOtherFile);
    }

    // However another program puts the new file there, it is shown: %F the program's
    // folder, %D a download folder elsewhere, %N the new file, %S a copy of the start-up
    // file. Where two writers run in turn, each file is shown, the start-up file's bytes
    // again last.
    void aReplacementPutThereAnotherWayIsShown_data() {
        QTest::addColumn<QString>("startUpName"); // "link": QRX.ntw, a link to %D/QRX.ntw
        QTest::addColumn<QStringList>("writers");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("folder removed, made again, then two files")
            << "QRX.ntw" << QStringList{"rm -r %F; mkdir %F; cp %N %F/QRX.ntw", "cp %S %F/QRX.ntw"}
            << "QRX.ntw";
        QTest::newRow("a new download over the link's target")
            << "link" << QStringList{"cp %N %D/QRX.ntw.part && mv %D/QRX.ntw.part %D/QRX.ntw"}
            << "QRX.ntw";
        QTest::newRow("the exact name beside the lower-case one in use")
            << "qrx.ntw" << QStringList{"cp %N %F/QRX.ntw"} << "QRX.ntw";
    }

    void aReplacementPutThereAnotherWayIsShown() {
        QFETCH(QString, startUpName);
        QFETCH(QStringList, writers);
        QFETCH(QString, shownName);
        TempDir folder, downloads, spare;
        const bool link = startUpName == QStringLiteral("link");
        if (link) {
            startUpFile().write(downloads.filePath(QStringLiteral("QRX.ntw")));
            QVERIFY(QFile::link(downloads.filePath(QStringLiteral("QRX.ntw")),
                                folder.filePath(QStringLiteral("QRX.ntw"))));
        } else {
            startUpFile().write(folder.filePath(startUpName));
        }
        otherFile().write(spare.filePath(QStringLiteral("next.ntw")));
        startUpFile().write(spare.filePath(QStringLiteral("again.ntw")));
        Program program(folder.path());
        QVERIFY(program.started);
        qrx::MarketWindow* window = program.chooseIbm();
        QVERIFY(window);
        QSignalSpy switched(&program.window->forecastUpdates(),
                            &qrx::ForecastUpdates::forecastSwitched);
        for (int step = 0; step < writers.size(); ++step) {
            QString command = writers[step];
            runWriter(command.replace(QStringLiteral("%F"), quotedPath(folder.path()))
                          .replace(QStringLiteral("%D"), quotedPath(downloads.path()))
                          .replace(QStringLiteral("%N"), quotedPath(spare.filePath("next.ntw")))
                          .replace(QStringLiteral("%S"), quotedPath(spare.filePath("again.ntw"))));
            QTRY_COMPARE_WITH_TIMEOUT(switched.count(), step + 1, 30000);
            QCOMPARE(shownIn(*window).items(),
                     step == 0 ? m_fromOtherFile.items() : m_fromStartUpFile.items());
        }
        const QString shownFile = folder.filePath(shownName);
        QCOMPARE(qrx::appState().forecastFile, shownFile);
        const QString message = program.window->forecastMessage();
        QVERIFY2(message.contains(QStringLiteral("Forecast file \"%1\"").arg(shownFile)),
                 qPrintable(message));
    }

    // While a mouse button is held (a pan of the chart, a drag) the switch waits; it comes
    // with the release.
    void aReplacementWaitsForAButtonHeld() {
        ReplacementScene scene;
        QVERIFY(scene.openIbm());
        otherFile().write(scene.next);
        auto& updates = scene.program.window->forecastUpdates();
        QSignalSpy switched(&updates, &qrx::ForecastUpdates::forecastSwitched);
        QWidget* chart = scene.window->chartWidget();
        QTest::mousePress(chart, Qt::LeftButton, {}, chart->rect().center());
        runWriter(QStringLiteral("cp %2 %1").arg(quotedPath(scene.path), quotedPath(scene.next)));
        QTRY_VERIFY_WITH_TIMEOUT(updates.switchWaiting(), 30000);
        QTest::qWait(200);
        QCOMPARE(switched.count(), 0);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, chart->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 1, 5000);
        QCOMPARE(shownIn(*scene.window).items(), m_fromOtherFile.items());
    }

    // A window that closes runs pending events as it clears itself: a switch that waited
    // for the program to be idle comes after that, never inside it.
    void aReplacementWaitsForAClosingWindowsEvents() {
        ReplacementScene scene;
        QVERIFY(scene.openIbm());
        otherFile().write(scene.next);
        auto& updates = scene.program.window->forecastUpdates();
        bool closing = false;
        bool switchedWhileClosing = false;
        QObject::connect(&updates, &qrx::ForecastUpdates::forecastSwitched, scene.window,
                         [&] { switchedWhileClosing = closing; });
        QSignalSpy switched(&updates, &qrx::ForecastUpdates::forecastSwitched);
        QWidget* chart = scene.window->chartWidget();
        QTest::mousePress(chart, Qt::LeftButton, {}, chart->rect().center());
        runWriter(QStringLiteral("cp %2 %1").arg(quotedPath(scene.path), quotedPath(scene.next)));
        QTRY_VERIFY_WITH_TIMEOUT(updates.switchWaiting(), 30000);
        // As the window clears its grids, the button comes up and the switch's next look
        // falls due, inside the window's own pass through events.
        HideHook hook(scene.window->statisticsGrid(), [&] {
            QTest::mouseRelease(chart, Qt::LeftButton, {}, chart->rect().center());
            QTest::qSleep(120);
        });
        closing = true;
        scene.program.window->navigator().openDownloadFromMenu();
        closing = false;
        QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 1, 5000);
        QVERIFY(!switchedWhileClosing);
    }

    // Quitting while a reading waits for a file another program keeps writing (without a
    // pause long enough for it to be copied) ends at once.
    void quittingDuringAReadingEndsAtOnce() {
        ReplacementScene scene;
        QVERIFY(scene.openIbm());
        otherFile().write(scene.next);
        QProcess writer;
        writer.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("cp %2 %1; exec 3>>%1; while :; do printf x >&3; "
                                                  "sleep 0.02; done")
                                       .arg(quotedPath(scene.path), quotedPath(scene.next))});
        const auto& watcher = scene.program.window->forecastUpdates().watcher();
        QTRY_VERIFY_WITH_TIMEOUT(watcher.readingUnderWay(), 10000);
        QTest::qWait(300);
        QVERIFY(watcher.readingUnderWay());
        QElapsedTimer quitting;
        quitting.start();
        scene.program.window.reset();
        const qint64 quitMs = quitting.elapsed();
        writer.kill();
        writer.waitForFinished();
        // Far below the wait the reading would otherwise finish, however loaded the machine.
        QVERIFY2(std::chrono::milliseconds(quitMs) < qrx::FileImage::kLongestWait / 3,
                 qPrintable(QString::number(quitMs)));
    }

    // Where the system can't tell of changes (no inotify instance to be had), the status
    // bar says so, and that the file is looked at every few seconds.
    void theStatusBarSaysWhenTheFileCanNotBeWatched() {
        ReplacementScene scene;
        QVERIFY(scene.program.started);
        QString told;
        qrx::ForecastUpdates updates(scene.program.window->navigator(),
                                     [&](const QString& message) { told = message; });
        struct rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const struct rlimit few = {1024, saved.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &few), 0);
        std::vector<int> fillers;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
        const bool started = updates.start();
        for (int fd : fillers)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        QVERIFY(!started);
        QVERIFY2(told.startsWith(
                     QStringLiteral("QUORAX can't watch \"%1\" for a new file (").arg(scene.path)),
                 qPrintable(told));
        QVERIFY2(told.endsWith(QStringLiteral("it looks at it every 2 seconds instead.")),
                 qPrintable(told));
    }

private:
    Shown m_fromStartUpFile;
    Shown m_fromOtherFile;
};

QTEST_MAIN(OneForecastFileTest)
#include "OneForecastFileTest.moc"
