// Takes screenshots of the program's real windows on an X display (run under Xvfb), for a
// person to compare with the intended layouts. Not a test: it checks nothing itself.
//
//   shell_screenshots FOLDER PREFIX [NEWER-FILE]
//                                     runs the start-up on FOLDER/QRX.ntw, grabbing the
//                                     screen under each notice and after the start-up,
//                                     then the download window, the about box and help,
//                                     a market window of each kind, the signal board
//                                     and the track record;
//                                     with NEWER-FILE, that file then renamed over
//                                     QRX.ntw and the board with its changes.
//   shell_screenshots --grab FILE     grabs the whole screen once (another program's windows).

#include "ModalCloser.h"
#include "charts/Graph.h"
#include "charts/RecordChart.h"
#include "market/MarketWindowFactory.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/SignalBoardModel.h"
#include "shell/AboutBox.h"
#include "shell/ForecastUpdates.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "widgets/LegacyFonts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cstdio>

namespace {

void grab(const QString& file) {
    QTest::qWait(400);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!shot.save(file))
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--grab")) {
        grab(args[2]);
        return 0;
    }
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: shell_screenshots FOLDER PREFIX [NEWER-FILE] | --grab FILE\n");
        return 2;
    }
    qrx::registerLegacyFontSubstitutes();
    const QString prefix = args[2];
    int ended = -1;
    qrx::setProgramEndHandler([&](int status) { ended = status; });

    qrx::MainWindow window;
    int shot = 0;
    ModalCloser closer([&](QWidget* modal) {
        window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        grab(QStringLiteral("%1-%2-%3.png").arg(prefix).arg(++shot).arg(modal->objectName()));
    });
    const bool goesOn = window.load(args[1]);
    std::printf("start-up %s (end status %d)\n", goesOn ? "goes on" : "ends", ended);
    if (!goesOn)
        return 0;
    // Xvfb runs no window manager, so nothing maximises the main window: do what one would
    // (under the notices as well).
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    grab(QStringLiteral("%1-%2-Main1.png").arg(prefix).arg(++shot));
    window.findChild<QAction*>(QStringLiteral("Web"))->trigger();
    grab(QStringLiteral("%1-%2-DownLoad.png").arg(prefix).arg(++shot));
    window.showAbout();
    grab(QStringLiteral("%1-%2-About1.png").arg(prefix).arg(++shot));
    window.aboutBox()->findChild<QWidget*>(QStringLiteral("Command3D1"))->setFocus();
    QMetaObject::invokeMethod(window.aboutBox()->findChild<QObject*>(QStringLiteral("Command3D1")),
                              "click");
    window.toolbar()->button(12)->trigger();
    grab(QStringLiteral("%1-%2-Help.png").arg(prefix).arg(++shot));

    // One market window of each kind, chosen from the menus.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("HelpViewer"))
            top->close();
    window.navigator().setMarketWindowFactory(qrx::marketWindowFactory());
    for (const char* item : {"DEM", "SP500", "mnuIBM", "mnuMSFT"}) {
        window.findChild<QAction*>(QString::fromLatin1(item))->trigger();
        grab(QStringLiteral("%1-%2-%3.png").arg(prefix).arg(++shot).arg(QLatin1String(item)));
    }
    // The last one's chart zoomed in on its newest quarter.
    if (auto* chart = window.findChild<qrx::Graph*>(QStringLiteral("Graph1"))) {
        const qrx::KeyRange whole = chart->shownKeys();
        chart->zoomAbout(whole.upper, 0.25);
        grab(QStringLiteral("%1-%2-mnuMSFT-zoomed.png").arg(prefix).arg(++shot));
    }
    // The signal board, as its button opens it.
    window.toolbar()->button(qrx::MainToolbar::kSignalBoardButton)->trigger();
    grab(QStringLiteral("%1-%2-SignalBoard.png").arg(prefix).arg(++shot));
    // Without the groups, sorted by the distance to the stop loss, scrolled to its last column.
    if (auto* board = window.findChild<qrx::SignalBoardWindow*>(QStringLiteral("SignalBoard"))) {
        board->keepGroups()->setChecked(false);
        board->view()->sortByColumn(qrx::SignalBoardModel::ToStopLossColumn, Qt::DescendingOrder);
        board->view()->scrollTo(board->model()->index(0, qrx::SignalBoardModel::NetProfitColumn));
        grab(QStringLiteral("%1-%2-SignalBoardSorted.png").arg(prefix).arg(++shot));
    }
    // The track record of the instrument chosen last, as its button opens it, then zoomed in
    // on its newest periods.
    window.toolbar()->button(qrx::MainToolbar::kTrackRecordButton)->trigger();
    grab(QStringLiteral("%1-%2-TrackRecord.png").arg(prefix).arg(++shot));
    if (auto* record = window.findChild<qrx::RecordChart*>(QStringLiteral("RecordProfitChart"))) {
        record->zoomAbout(record->shownKeys().upper, 0.1);
        grab(QStringLiteral("%1-%2-TrackRecord-zoomed.png").arg(prefix).arg(++shot));
    }
    // A newer file renamed into the folder: the board's changes and the status bar's sentence.
    if (args.size() == 4) {
        QSignalSpy switched(&window.forecastUpdates(), &qrx::ForecastUpdates::forecastSwitched);
        const QString target = QDir(args[1]).filePath(QStringLiteral("QRX.ntw"));
        if (std::rename(QFile::encodeName(args[3]).constData(),
                        QFile::encodeName(target).constData()) == 0 &&
            switched.wait(30000))
            grab(QStringLiteral("%1-%2-SignalBoardChanged.png").arg(prefix).arg(++shot));
    }
    return 0;
}
