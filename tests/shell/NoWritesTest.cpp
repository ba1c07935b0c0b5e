// The program only reads: a whole session (start-up, every market window with every
// instrument, a statistic chart, the download window, the about box and the help viewer)
// leaves the forecast file's bytes and time untouched and creates or changes no file in
// any place the program could write to. Home, the XDG folders, the temporary folder and
// the working folder all point into fresh folders before the application starts, so that
// any write lands where the test sees it.

#include "ModalCloser.h"
#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "market/MarketWindowFactory.h"
#include "marketsession/GridTableModel.h"
#include "shell/Clock.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "tools/demo/ForecastWriter.h"
#include "widgets/LegacyFonts.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {

// Compares the state of a set of private folders before and after a full run of the program.
// prepare() builds the folders, redirects the environment to them, writes the forecast file and
// takes the first snapshot, all before QApplication exists. The single test then drives the real
// windows, closes them, takes a second snapshot and reports the differences. Both halves share
// their data through places(). This fixed date serves the generated file and the program's clock
// alike, so the result doesn't depend on the day of the run.
const QDate kToday(2024, 3, 13);

/// What the test looks at for every path below a root: kind, size, modification time.
using Snapshot = std::map<QString, QString>;

Snapshot snapshot(const QStringList& roots) {
    Snapshot files;
    for (const QString& root : roots) {
        // A root is entered under a constant text, so its own time is not compared, while
        // everything below it is.
        files[root] = QStringLiteral("root");
        // Hidden entries have to be included, because settings and caches often lie in names that
        // start with a dot.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            files[info.filePath()] =
                QStringLiteral("%1 %2 %3")
                    .arg(info.isDir() ? QStringLiteral("dir") : QStringLiteral("file"))
                    .arg(info.isDir() ? 0 : info.size())
                    .arg(info.lastModified().toMSecsSinceEpoch());
        }
    }
    return files;
}

// Goes through the later snapshot for created and changed paths, then through the earlier one for
// removed paths. Each line names the path, and a change also shows both states, so a failure tells
// where the write happened.
QStringList differences(const Snapshot& before, const Snapshot& after) {
    QStringList lines;
    for (const auto& [path, state] : after) {
        const auto found = before.find(path);
        if (found == before.end())
            lines << QStringLiteral("created: ") + path;
        else if (found->second != state)
            lines << QStringLiteral("changed: ") + path + QStringLiteral(" (") + found->second +
                         QStringLiteral(" -> ") + state + QLatin1Char(')');
    }
    for (const auto& [path, state] : before)
        if (!after.count(path))
            lines << QStringLiteral("removed: ") + path;
    return lines;
}

/// The fresh folders, made and pointed at before QApplication exists.
struct Places {
    QString base;
    QString app; ///< AppFolder, with QRX.ntw and QUORAX.hlp
    QStringList writable;
    // The state after all preparation. Anything prepare() writes later than this snapshot would be
    // reported as a change made by the program.
    Snapshot before;
    QByteArray forecastHash;
    QDateTime forecastModified;
};

// One instance, made on first use, is shared by prepare(), which runs before the test object
// exists, and by the test itself.
Places& places() {
    static Places p;
    return p;
}

QString forecastPath() {
    return places().app + QStringLiteral("/QRX.ntw");
}

QByteArray hashOf(const QString& path) {
    QFile file(path);
    // A file that can't be opened gives an empty array, which never equals a real SHA-256 hash of
    // 32 bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void prepare() {
    // mkdtemp() replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char base[] = "/tmp/qrx-nowrites-XXXXXX";
    if (!::mkdtemp(base))
        qFatal("can't make a temporary folder");
    Places& p = places();
    p.base = QString::fromLocal8Bit(base);
    // Each pair names an environment variable and the folder it points to. A null variable means
    // that the folder is only created and watched.
    const std::pair<const char*, const char*> variables[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"TMPDIR", "tmp"},
        {nullptr, "work"},
        {nullptr, "app"},
    };
    for (const auto& [variable, folder] : variables) {
        const QString path = p.base + QLatin1Char('/') + QLatin1String(folder);
        QDir().mkpath(path);
        // Only the owner gets access, which is what the XDG rules demand of the runtime folder.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        if (variable)
            ::setenv(variable, QFile::encodeName(path).constData(), 1);
        p.writable << path;
    }
    p.app = p.base + QStringLiteral("/app");
    // With the working folder moved as well, a file written under a relative name lands in a
    // watched place.
    if (::chdir(QFile::encodeName(p.base + QStringLiteral("/work")).constData()) != 0)
        qFatal("can't enter the working folder");

    forecastwriter::ForecastFixture::complete(kToday, 40).write(forecastPath());
    QFile::copy(QStringLiteral(QRX_HELP_SOURCE), p.app + QStringLiteral("/QUORAX.hlp"));
    // An hour back, so that a write within the run can't hide behind the same timestamp.
    QFile forecast(forecastPath());
    forecast.open(QIODevice::ReadWrite);
    forecast.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                         QFileDevice::FileModificationTime);
    forecast.close();
    // The hash and the time are taken after the file has been backdated, so they describe the file
    // exactly as the program will find it.
    p.forecastHash = hashOf(forecastPath());
    p.forecastModified = QFileInfo(forecastPath()).lastModified();
    p.before = snapshot(p.writable);
}

} // namespace

class NoWritesTest : public QObject {
    Q_OBJECT
private slots:
    void wholeSessionWritesNothing() {
        qrx::registerLegacyFontSubstitutes();
        qrx::setTodayProvider([] { return kToday; });
        std::optional<int> endStatus;
        auto previous = qrx::setProgramEndHandler([&](int status) { endStatus = status; });
        {
            ModalCloser closer;
            qrx::MainWindow window;
            window.navigator().setMarketWindowFactory(qrx::marketWindowFactory());
            window.show();
            QVERIFY(window.load(places().app));
            // No modal notice may have come up during loading. One would mean that the session did
            // not start normally.
            QVERIFY(closer.seen().empty());

            for (const qrx::Instrument& instrument : qrx::instruments()) {
                window.findChild<QAction*>(QLatin1String(instrument.menuName))->trigger();
                auto* market = qobject_cast<qrx::MarketWindow*>(window.navigator().activeChild());
                QVERIFY(market);
                // The file was generated with 40 rows, so this shows that the window really read
                // its data. An empty grid would make the check for writes worthless.
                QCOMPARE(market->statisticsGrid()->model()->rowCount(), 40);
                qrx::DataGrid* grid = market->statisticsGrid();
                // Finds the column by its data field instead of a fixed position and emits the
                // header signal, as a click on it would, to start the statistic chart.
                for (int column = 0; column < grid->model()->columnCount(); ++column) {
                    if (grid->columnDataField(column) == QLatin1String("ProfitPct")) {
                        emit grid->headerClicked(column);
                    }
                }
                QTest::qWait(1);
            }
            for (int button : qrx::MainToolbar::kViewButtons)
                if (window.toolbar()->isButtonEnabled(button))
                    window.toolbar()->button(button)->trigger();
            window.navigator().openDownloadFromMenu();
            window.showAbout();
            window.navigator().openHelpFile();
            QTest::qWait(50);
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.grab(); // paints everything once more
        }
        // Delivers pending deletions and then the remaining events, so that late work is finished
        // before the folders are examined.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qrx::setProgramEndHandler(previous);
        qrx::resetAppState();
        // The handler would have stored a status if anything had asked the program to end, and the
        // session would then have been incomplete.
        QVERIFY(!endStatus);

        // The snapshot knows only size and time, so the hash is needed to notice changed bytes in
        // a file of the same length.
        QCOMPARE(hashOf(forecastPath()), places().forecastHash);
        QCOMPARE(QFileInfo(forecastPath()).lastModified(), places().forecastModified);
        const QStringList changed = differences(places().before, snapshot(places().writable));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase() { QDir(places().base).removeRecursively(); }
};

int main(int argc, char* argv[]) {
    // Has to come before QApplication, which may look at the environment while it starts.
    // QTEST_MAIN would create the application first, so main() is written out here.
    prepare();
    QApplication app(argc, argv);
    NoWritesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NoWritesTest.moc"
