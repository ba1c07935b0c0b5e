// One forecast file per run, through the real start-up and a real market window: whatever
// else lies in the program's folder or is copied there later, everything one refresh cycle
// shows (signal captions, grids, chart title, stop levels, statistic chart) comes from the
// file the start-up opened and checked.

#include "ModalCloser.h"
#include "TempDir.h"
#include "charts/Graph.h"
#include "core/AppState.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "market/MarketWindowFactory.h"
#include "marketsession/GridTableModel.h"
#include "marketsession/MarketSession.h"
#include "shell/Clock.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "tools/demo/ForecastWriter.h"
#include "widgets/LegacyFonts.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>
#include <memory>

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

/// The program started on a folder, with real market windows; notices and the program's
/// end are recorded, not taken.
class Program {
public:
    explicit Program(const QString& folder) {
        qrx::resetAppState();
        qrx::setTodayProvider([] { return kToday; });
        m_previousEnd = qrx::setProgramEndHandler([this](int) { ended = true; });
        ModalCloser closer;
        window = std::make_unique<qrx::MainWindow>();
        window->navigator().setMarketWindowFactory(qrx::marketWindowFactory());
        started = window->load(folder);
        notices = closer.seenNames();
    }
    ~Program() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qrx::setProgramEndHandler(m_previousEnd);
        qrx::setTodayProvider({});
        qrx::resetAppState();
    }

    /// The menu command "Stocks NYSE" > "IBM": the market window and its whole cycle.
    qrx::MarketWindow* chooseIbm() {
        auto* item = window->findChild<QAction*>(QStringLiteral("mnuIBM"));
        if (!item)
            return nullptr;
        item->trigger();
        return qobject_cast<qrx::MarketWindow*>(window->navigator().activeChild());
    }

    std::unique_ptr<qrx::MainWindow> window;
    bool started = false;
    bool ended = false;
    QStringList notices;

private:
    qrx::ProgramEndHandler m_previousEnd;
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

    // A file copied over `QRX.ntw` while the program runs was never checked (it could be
    // dated in the future): choosing the instrument again still shows the start-up's file,
    // in every item.
    void aFileCopiedInLaterIsNotRead() {
        TempDir folder;
        const QString path = folder.filePath(QStringLiteral("QRX.ntw"));
        startUpFile().write(path);
        Program program(folder.path());
        QVERIFY(program.started);
        qrx::MarketWindow* window = program.chooseIbm();
        QVERIFY(window);
        QCOMPARE(shownIn(*window).items(), m_fromStartUpFile.items());

        TempDir elsewhere;
        const QString copied = elsewhere.filePath(QStringLiteral("QRX.ntw"));
        otherFile().write(copied);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(copied, path));

        window = program.chooseIbm();
        QVERIFY(window);
        QCOMPARE(shownIn(*window).items(), m_fromStartUpFile.items());
        // The window's own toolbar runs the same cycle: IBM is button 4 of Nyse1.
        window->clickToolbarButton(4);
        QCOMPARE(shownIn(*window).items(), m_fromStartUpFile.items());
    }

private:
    Shown m_fromStartUpFile;
    Shown m_fromOtherFile;
};

QTEST_MAIN(OneForecastFileTest)
#include "OneForecastFileTest.moc"
