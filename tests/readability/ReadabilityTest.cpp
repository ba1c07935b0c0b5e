// Every window of the program, filled in, shows each of its texts whole, in the locale,
// scale and fonts that this run is given (LANG and LC_ALL, QT_SCALE_FACTOR, and
// FONTCONFIG_FILE for a system that has only DejaVu). ctest runs it once per combination.
#include "CutTexts.h"
#include "ModalCloser.h"
#include "TempDir.h"
#include "core/AppState.h"
#include "market/DataGrid.h"
#include "market/ForecastAgeLabel.h"
#include "market/MarketWindow.h"
#include "market/MarketWindowFactory.h"
#include "market/SignalBoardWindow.h"
#include "market/TrackRecordWindow.h"
#include "marketsession/RecordModels.h"
#include "marketsession/SignalBoardModel.h"
#include "shell/AboutBox.h"
#include "shell/ForecastUpdates.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/NoticeContent.h"
#include "shell/NoticeWindow.h"
#include "shell/ProgramEnd.h"
#include "support/MarketForecastFile.h"
#include "widgets/LegacyFonts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {

// The date column's widest dates: two-digit days and months, in December.
const QDate kFirstDate(1997, 11, 25);
constexpr int kRows = 30;

QWidget* topLevelNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            return top;
    return nullptr;
}

QString report(const QStringList& problems) {
    return QStringLiteral("cut texts (locale %1, fonts %2):\n")
               .arg(QLocale().name(), QString::fromLocal8Bit(qgetenv("FONTCONFIG_FILE"))) +
           problems.join(QLatin1Char('\n'));
}

} // namespace

class ReadabilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startUpWindowAndMainWindow();
    void eachNotice_data();
    void eachNotice();
    void downloadAboutAndHelp();
    void eachMarketWindowWithAnInstrumentAndAStatisticChart_data();
    void eachMarketWindowWithAnInstrumentAndAStatisticChart();
    void signalBoardGroupedAndNot();
    void changesOfANewFileOnTheBoardAndInTheStatusBar();
    void trackRecordSortedAndZoomed();
    void cleanupTestCase();

private:
    void startProgram();

    std::unique_ptr<TempDir> m_folder;
    std::unique_ptr<qrx::MainWindow> m_window;
    QStringList m_noticeProblems;
    QStringList m_noticesSeen;
};

void ReadabilityTest::initTestCase() {
    qrx::registerLegacyFontSubstitutes();
    qrx::setProgramEndHandler([](int) {});
    // The run tests the fonts it claims to: DejaVu where only it is installed, else the
    // preferred stand-in.
    const QString family =
        QFontInfo(qrx::legacyFont(QLatin1String(qrx::kSansSerif), 8.25, true)).family();
    qInfo("MS Sans Serif shows as %s", qPrintable(family));
    QCOMPARE(family, qEnvironmentVariableIsSet("FONTCONFIG_FILE")
                         ? QStringLiteral("DejaVu Sans")
                         : QStringLiteral("Liberation Sans"));
    m_folder = std::make_unique<TempDir>();
    writeMarketForecastFile(m_folder->path() + QStringLiteral("/QRX.ntw"), kRows, kFirstDate);
    QVERIFY(QFile::copy(QStringLiteral(QRX_HELP_SOURCE), m_folder->path() + "/QUORAX.hlp"));
    startProgram();
}

// The real start-up on a file some years old: it raises the NetworkUp notice, which is
// checked while it is up.
void ReadabilityTest::startProgram() {
    m_window = std::make_unique<qrx::MainWindow>();
    m_window->navigator().setMarketWindowFactory(qrx::marketWindowFactory());
    ModalCloser closer([this](QWidget* modal) {
        m_noticesSeen << modal->objectName();
        m_noticeProblems += cutTexts(modal);
    });
    QVERIFY(m_window->load(m_folder->path()));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ReadabilityTest::startUpWindowAndMainWindow() {
    QCOMPARE(m_noticesSeen, QStringList{QStringLiteral("NetworkUp")});
    QVERIFY2(m_noticeProblems.isEmpty(), qPrintable(report(m_noticeProblems)));

    auto* startUp = m_window->findChild<QWidget*>(QStringLiteral("Main1"));
    QVERIFY(startUp && startUp->isVisible());
    // The status bar shows only while the file opens; show it to look at its panels.
    auto* statusBar = startUp->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    statusBar->show();
    QTest::qWait(20);
    const QStringList problems = cutTexts(m_window.get());
    statusBar->hide();
    QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
}

void ReadabilityTest::eachNotice_data() {
    QTest::addColumn<qrx::Notice>("notice");
    QTest::newRow("Network") << qrx::Notice::Network;
    QTest::newRow("NetworkUp") << qrx::Notice::NetworkUp;
    QTest::newRow("NetworkNo") << qrx::Notice::NetworkNo;
    QTest::newRow("NetworkNew") << qrx::Notice::NetworkNew;
}

void ReadabilityTest::eachNotice() {
    QFETCH(qrx::Notice, notice);
    // Shown without waiting on it; the largest age the 16-bit count holds.
    qrx::NoticeWindow window(qrx::noticeContent(notice, 32767));
    window.load();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList problems = cutTexts(&window);
    QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
}

void ReadabilityTest::downloadAboutAndHelp() {
    m_window->findChild<QAction*>(QStringLiteral("Web"))->trigger();
    auto* download = m_window->findChild<QWidget*>(QStringLiteral("DownLoad"));
    QVERIFY(download && download->isVisible());
    QStringList problems = cutTexts(download);

    m_window->showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->aboutBox()));
    problems += cutTexts(m_window->aboutBox());

    m_window->toolbar()->button(12)->trigger();
    QWidget* help = topLevelNamed(QStringLiteral("HelpViewer"));
    QVERIFY(help);
    problems += cutTexts(help);
    help->close();
    QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
}

void ReadabilityTest::eachMarketWindowWithAnInstrumentAndAStatisticChart_data() {
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("windowName");
    QTest::newRow("Cur") << "DEM"
                         << "Cur";
    QTest::newRow("Indx") << "SP500"
                          << "Indx";
    QTest::newRow("Nyse1") << "mnuIBM"
                           << "Nyse1";
    QTest::newRow("Nasdaq1") << "mnuMSFT"
                             << "Nasdaq1";
}

void ReadabilityTest::eachMarketWindowWithAnInstrumentAndAStatisticChart() {
    QFETCH(QString, menuItem);
    QFETCH(QString, windowName);
    m_window->findChild<QAction*>(menuItem)->trigger();
    auto* market = m_window->findChild<qrx::MarketWindow*>(windowName);
    QVERIFY(market && market->isVisible());
    QTRY_VERIFY(market->adviceGrid()->isVisible());
    QStringList problems = cutTexts(m_window.get());

    // The chart of a statistic marks its column header.
    qrx::DataGrid* grid = market->statisticsGrid();
    const int column = 3; // DailyProfit
    emit grid->view()->horizontalHeader()->sectionClicked(column);
    QCOMPARE(grid->markedColumn(), column);
    problems += cutTexts(m_window.get());
    QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
}

void ReadabilityTest::signalBoardGroupedAndNot() {
    m_window->toolbar()->button(qrx::MainToolbar::kSignalBoardButton)->trigger();
    auto* board = m_window->findChild<qrx::SignalBoardWindow*>(QStringLiteral("SignalBoard"));
    QVERIFY(board && board->isVisible());
    // Every board button on show, and the board's texts whole in either arrangement.
    QVERIFY(m_window->toolbar()
                ->widgetForAction(m_window->toolbar()->button(qrx::MainToolbar::kSignalBoardButton))
                ->isVisible());
    // Every signal of the file began on its newest day: all are marked new, in bold.
    const qrx::SignalBoardModel& model = *board->model();
    const int coke = model.rowOfInstrument(13);
    QCOMPARE(model.cellText(coke, qrx::SignalBoardModel::ChangeColumn), QStringLiteral("new SELL"));
    QVERIFY(model.changedAt(coke));
    QVERIFY(board->forecastAge()->isVisible());
    QStringList problems = cutTexts(m_window.get());
    board->keepGroups()->setChecked(false);
    board->view()->sortByColumn(qrx::SignalBoardModel::ToStopLossColumn, Qt::DescendingOrder);
    problems += cutTexts(m_window.get());
    QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
}

// A newer file in place of the program's: every signal turns, and the board's Change column
// and the status bar's sentence say so, whole.
void ReadabilityTest::changesOfANewFileOnTheBoardAndInTheStatusBar() {
    auto* board = m_window->findChild<qrx::SignalBoardWindow*>(QStringLiteral("SignalBoard"));
    QVERIFY(board && board->isVisible());
    const QString path = m_folder->path() + QStringLiteral("/QRX.ntw");
    const QString next = path + QStringLiteral(".part");
    writeMarketForecastFile(next, kRows + 1, kFirstDate);
    QSignalSpy switched(&m_window->forecastUpdates(), &qrx::ForecastUpdates::forecastSwitched);
    QStringList problems;
    ModalCloser closer([&](QWidget* modal) { problems += cutTexts(modal); });
    // Renamed into place, as a download manager does; QFile::rename keeps an existing file.
    QCOMPARE(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()),
             0);
    QVERIFY(switched.wait(30000));
    QCOMPARE(closer.seenNames(), QStringList{QStringLiteral("NetworkUp")});

    const qrx::SignalBoardModel& model = *board->model();
    QCOMPARE(
        model.cellText(model.rowOfInstrument(13), qrx::SignalBoardModel::ChangeColumn).left(10),
        QStringLiteral("SELL → BUY"));
    QVERIFY2(m_window->forecastMessage().contains(QStringLiteral("24 signals changed: ")),
             qPrintable(m_window->forecastMessage()));
    QTest::qWait(20);
    problems += cutTexts(m_window.get());
    QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
}

// The track record of the instrument chosen last, from the toolbar: its age line, periods,
// months, figures and menus whole, as opened, then sorted and zoomed into a period.
void ReadabilityTest::trackRecordSortedAndZoomed() {
    m_window->toolbar()->button(qrx::MainToolbar::kTrackRecordButton)->trigger();
    auto* record = qobject_cast<qrx::TrackRecordWindow*>(m_window->navigator().activeChild());
    QVERIFY(record && record->isVisible());
    QVERIFY(record->periodsView()->model()->rowCount() > 1);
    QVERIFY2(record->forecastAge()->text().contains(QStringLiteral(" Days Old.")),
             qPrintable(record->forecastAge()->text()));
    QTest::qWait(20);
    QStringList problems = cutTexts(m_window.get());
    record->periodsView()->sortByColumn(qrx::RecordPeriodsModel::ResultColumn, Qt::DescendingOrder);
    record->showPeriodOfRow(0);
    problems += cutTexts(m_window.get());
    QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
}

void ReadabilityTest::cleanupTestCase() {
    m_window.reset();
    m_folder.reset();
}

QTEST_MAIN(ReadabilityTest)
#include "ReadabilityTest.moc"
