// Damaged and odd forecast files through the real start-up: each case either works as a
// sound file does (and then every instrument's window runs its refresh cycle and draws a
// statistic chart) or gets the `Network` notice and ends; none may crash or hang.

#include "ModalCloser.h"
#include "TempDir.h"
#include "charts/Graph.h"
#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "market/MarketWindowFactory.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/GridTableModel.h"
#include "marketsession/SignalBoardModel.h"
#include "shell/Clock.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "tools/demo/ForecastWriter.h"
#include "widgets/LegacyFonts.h"

#include <QAction>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using forecastwriter::ForecastFixture;
using forecastwriter::jetDays;
using forecastwriter::StatRow;

namespace {

// Builds a folder for each case from a sound generated forecast file, changed either through the
// fixture's rows and columns or directly in its bytes, and loads a real main window on it. The
// notices shown and the first end status asked for are recorded in a Run, from which the outcome
// is judged and compared with the one the case names. Cases that work go on to open every
// instrument's window. The application state, the date provider and the end handler are global, so
// each run sets them up and puts them back, and the window goes before the next case starts.
const QDate kToday(2024, 3, 13);
// The page size of a Jet 3 file; the damage below is lined up on multiples of it.
constexpr int kPage = 2048;

// Network and NetworkAtFirstWindow end with the same notice and status and differ only in when:
// during the load, or after a load that succeeded.
enum class Outcome {
    Works,     ///< no notice, the program goes on
    Network,   ///< the missing-file notice, then the end with kMissingFileStatus
    NetworkNo, ///< the clock notice, then the end with kIncorrectClockStatus
    /// The start-up works (it reads only the names, the version and the statistics' dates);
    /// the first market window finds the damage: the missing-file notice, then the end.
    NetworkAtFirstWindow,
};

const char* outcomeName(Outcome o) {
    switch (o) {
    case Outcome::Works:
        return "works";
    case Outcome::Network:
        return "Network";
    case Outcome::NetworkNo:
        return "NetworkNo";
    case Outcome::NetworkAtFirstWindow:
        return "Network at the first window";
    }
    return "?";
}

// The 30 is the number of rows that the cases expect to see in an instrument's grid.
ForecastFixture soundFile() {
    return ForecastFixture::complete(kToday, 30);
}

// The fixture writes only to a path, so the bytes go through a temporary file that is gone when
// this returns. Every call builds the file anew, and no case sees the damage of another.
QByteArray soundBytes() {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("sound.ntw"));
    soundFile().write(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("can't read back %s", qPrintable(path));
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("can't write %s", qPrintable(path));
}

QString forecastIn(const QString& folder) {
    return folder + QStringLiteral("/QRX.ntw");
}

/// A case's file maker gets the folder and puts whatever it likes there as QRX.ntw.
using Maker = std::function<void(const QString& folder)>;

// The change is captured by value because the maker runs long after this call has returned. It is
// applied to a fresh sound fixture before writing, so the result is still a well-formed file with
// odd contents.
Maker fixture(std::function<void(ForecastFixture&)> change) {
    return [change](const QString& folder) {
        ForecastFixture f = soundFile();
        change(f);
        f.write(forecastIn(folder));
    };
}

// For damage that the writer itself could not produce: the change gets all bytes of the sound file
// and returns those to store, which may be fewer, more or none.
Maker bytes(std::function<QByteArray(QByteArray)> change) {
    return
        [change](const QString& folder) { writeBytes(forecastIn(folder), change(soundBytes())); };
}

/// The sound file with the data page that holds a marked advice line made no longer the
/// table's: the pages the start-up reads are whole, the advice's are not.
QByteArray adviceDamaged() {
    // The text must occur nowhere else in the file, because the first place it is found decides
    // which page gets damaged.
    const std::string marker = "ADVICE-PAGE-MARKER";
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("marked.ntw"));
    ForecastFixture f = soundFile();
    f.addAdvice(1, marker, 99);
    f.write(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("can't read back %s", qPrintable(path));
    QByteArray b = file.readAll();
    const qsizetype at = b.indexOf(QByteArray::fromStdString(marker));
    if (at < 0)
        qFatal("the advice marker is not in the file");
    // Integer division rounds down to the start of the page: a marker at byte 5000 gives 5000 /
    // 2048 = 2, so page 4096.
    const qsizetype page = at / kPage * kPage;
    // Four bytes of 0x7f make a page number above two billion, far past the end of this file, so
    // the page can't pass for another table's by chance.
    for (int i = 4; i < 8; ++i) // the number of the table definition the page belongs to
        b[page + i] = char(0x7f);
    return b;
}

/// The last row of each instrument in file order, which complete() makes the newest.
std::vector<StatRow*> newestRows(ForecastFixture& f) {
    // A later row with the same id overwrites the earlier pointer, which leaves the last one. The
    // pointers lead into the fixture's own rows, so writing through them changes the file; use
    // them before adding or erasing rows.
    std::map<int, StatRow*> last;
    for (StatRow& row : f.content().stats)
        last[row.id] = &row;
    std::vector<StatRow*> rows;
    for (auto& [id, row] : last)
        rows.push_back(row);
    return rows;
}

// The name is a bare pointer, so its text must outlive the case. The last two members have
// defaults, and a case that leaves them out has no row count or chart title checked.
struct Case {
    const char* name;
    Maker make;
    Outcome outcome;
    /// For a case that works: the instrument whose statistics grid must show this many rows.
    std::optional<std::pair<int, int>> gridRows = {};
    /// For a case that works: instrument 1's statistic chart title, when it matters.
    const char* chartTitle = nullptr;
};

std::vector<Case> damagedCases() {
    using jetw::ColumnType;
    std::vector<Case> cases{
        {"sound file", fixture([](ForecastFixture&) {}), Outcome::Works, {{1, 30}}},
        {"empty file", bytes([](QByteArray) { return QByteArray(); }), Outcome::Network},
        {"random bytes", bytes([](QByteArray b) {
             QRandomGenerator random(7);
             for (char& c : b)
                 c = char(random.bounded(256));
             return b;
         }),
         Outcome::Network},
        {"random bytes after a Jet 3 header page", bytes([](QByteArray b) {
             QRandomGenerator random(8);
             for (qsizetype i = kPage; i < b.size(); ++i)
                 b[i] = char(random.bounded(256));
             return b;
         }),
         Outcome::Network},
        {"page of zeros in the middle", bytes([](QByteArray b) {
             const qsizetype middle = (b.size() / kPage / 2) * kPage;
             std::fill(b.begin() + middle, b.begin() + middle + kPage, '\0');
             return b;
         }),
         Outcome::Network},
        {"Jet 4 version byte on Jet 3 pages", bytes([](QByteArray b) {
             b[0x14] = 1;
             // Whole 4096-byte pages, so that the reader gets past the size check.
             b.append(QByteArray(b.size() % 4096, '\0'));
             return b;
         }),
         Outcome::Network},
        {"directory named QRX.ntw",
         [](const QString& folder) { QDir(folder).mkdir(QStringLiteral("QRX.ntw")); },
         Outcome::Network},
        {"dangling symlink named QRX.ntw",
         [](const QString& folder) {
             QFile::link(folder + QStringLiteral("/gone.ntw"), forecastIn(folder));
         },
         Outcome::Network},
        {"named pipe named QRX.ntw (would block a reader)",
         [](const QString& folder) {
             ::mkfifo(QFile::encodeName(forecastIn(folder)).constData(), 0644);
         },
         Outcome::Network},
        {"socket named QRX.ntw (no one can open it)",
         [](const QString& folder) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray path = QFile::encodeName(forecastIn(folder));
             std::memcpy(address.sun_path, path.constData(),
                         std::min<size_t>(path.size(), sizeof address.sun_path - 1));
             ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
             ::close(fd);
         },
         Outcome::Network},
        {"advice's data page damaged",
         [](const QString& folder) { writeBytes(forecastIn(folder), adviceDamaged()); },
         Outcome::NetworkAtFirstWindow},
        {"Close stored as text",
         fixture([](ForecastFixture& f) { f.retypeColumn("stat", "Close", ColumnType::Text); }),
         Outcome::Works,
         {{1, 30}}},
        {"NetProfit stored as text",
         fixture([](ForecastFixture& f) { f.retypeColumn("stat", "NetProfit", ColumnType::Text); }),
         Outcome::Works,
         {{1, 30}}},
        {"Date stored as text",
         fixture([](ForecastFixture& f) { f.retypeColumn("stat", "Date", ColumnType::Text); }),
         Outcome::Network},
        {"id stored as text",
         fixture([](ForecastFixture& f) { f.retypeColumn("stat", "id", ColumnType::Text); }),
         Outcome::Works},
        {"Nulls in every column of each newest row but id",
         fixture([](ForecastFixture& f) {
             for (StatRow* row : newestRows(f))
                 *row = StatRow{row->id};
         }),
         Outcome::Works,
         {{1, 30}}},
        {"Nulls in every column of each newest row but id and Date",
         fixture([](ForecastFixture& f) {
             for (StatRow* row : newestRows(f))
                 *row = StatRow{row->id, row->date};
         }),
         Outcome::Works,
         {{1, 30}}},
        {"Sign of several characters",
         fixture([](ForecastFixture& f) {
             int i = 0;
             for (StatRow& row : f.content().stats)
                 row.sign = (++i % 2) ? "BUY" : "Sell!";
         }),
         Outcome::Works,
         {{1, 30}}},
        {"dates with a time of day",
         fixture([](ForecastFixture& f) {
             for (StatRow& row : f.content().stats)
                 *row.date += 0.73;
         }),
         Outcome::Works,
         {{1, 30}}},
        {"an old row dated 1850",
         fixture([](ForecastFixture& f) {
             f.content().stats.front().date = jetDays(QDate(1850, 6, 1), QTime(12, 0));
         }),
         Outcome::Works,
         {{1, 30}}},
        {"every row dated 1850", fixture([](ForecastFixture& f) {
             for (StatRow& row : f.content().stats)
                 row.date = jetDays(QDate(1850, 6, 1));
         }),
         Outcome::Network},
        {"a row dated 9999-12-31", fixture([](ForecastFixture& f) {
             f.content().stats.front().date = jetDays(QDate(9999, 12, 31), QTime(23, 59, 59));
         }),
         Outcome::Network},
        {"newest row dated tomorrow", fixture([](ForecastFixture& f) {
             f.content().stats.back().date = jetDays(kToday.addDays(1));
         }),
         Outcome::NetworkNo},
        {"200,000 statistics rows for one instrument",
         fixture([](ForecastFixture& f) {
             std::erase_if(f.content().stats, [](const StatRow& r) { return r.id == 5; });
             f.addInstrumentDays(5, kToday.addDays(-199999), 200000);
         }),
         Outcome::Works,
         {{5, 200000}}},
        // Jet allows any of these names; SQLite keeps some for itself.
        {"tables named sqlite_stat1, sqlite_master and with quotes beside the forecast tables",
         fixture([](ForecastFixture& f) {
             for (const char* name : {"sqlite_stat1", "sqlite_master", "say \"hi\" 'there'"})
                 f.addTable(
                     {name,
                      {{"tbl", jetw::ColumnType::Text, 50}, {"stat", jetw::ColumnType::Long}},
                      {{std::string("stat"), std::int64_t(1)}},
                      {}});
         }),
         Outcome::Works,
         {{1, 30}}},
        // The start-up reads no column of the statistics but Date; the views need them all.
        {"a column of the statistics missing",
         fixture([](ForecastFixture& f) { f.omitColumn("stat", "AvgLoss"); }),
         Outcome::NetworkAtFirstWindow},
        {"names with non-ASCII letters",
         fixture([](ForecastFixture& f) {
             const char* names[] = {"Zürich Börse", "Société Générale", "Ærø Ñandú", "€ Dollar ½"};
             int i = 0;
             for (auto& row : f.content().names)
                 row.name = std::string(names[i++ % 4]) + " " + std::to_string(row.id);
         }),
         Outcome::Works,
         {{1, 30}},
         "Zürich Börse 1 - NetProfit"},
    };
    const qsizetype soundSize = soundBytes().size();
    for (qsizetype at :
         {qsizetype(100), qsizetype(kPage), qsizetype(kPage * 3), soundSize / 2 / kPage * kPage,
          soundSize / 2 + 17, soundSize - kPage, soundSize - 1}) {
        static std::vector<std::string> names;
        names.push_back("truncated at byte " + std::to_string(at) + " of " +
                        std::to_string(soundSize));
        cases.push_back({names.back().c_str(), bytes([at](QByteArray b) { return b.left(at); }),
                         Outcome::Network});
    }
    return cases;
}

// An empty endStatus means that the program's end was never asked for; goesOn is what load()
// returned.
struct Run {
    QStringList notices;
    std::optional<int> endStatus;
    bool goesOn = false;
};

} // namespace

class DamagedFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qrx::registerLegacyFontSubstitutes(); }
    // QtTest calls this after each test function, also after a failed one, so the fixed date can't
    // leak into the next.
    void cleanup() {
        qrx::setTodayProvider({});
        qrx::resetAppState();
    }

    void eachFileWorksOrEndsWithTheMissingFileNotice() {
        for (const Case& c : damagedCases()) {
            const QByteArray label = QByteArray("case: ") + c.name;
            TempDir dir;
            c.make(dir.path());
            // Declared after the folder and therefore destroyed before it, also when a failed
            // check returns early.
            std::unique_ptr<qrx::MainWindow> window;
            const Run run = startUp(dir.path(), &window);

            // Network is also the fallback for a load that stopped for any other reason; the
            // switch below then demands the exact notice and status, so such a run still fails.
            Outcome outcome = run.goesOn                                ? Outcome::Works
                              : run.notices == QStringList{"NetworkNo"} ? Outcome::NetworkNo
                                                                        : Outcome::Network;
            if (outcome == Outcome::Works && run.notices.isEmpty() && !run.endStatus &&
                c.outcome == Outcome::NetworkAtFirstWindow) {
                const Run opened = openFirstWindow(*window);
                if (opened.notices == QStringList{"Network"} &&
                    opened.endStatus == qrx::kMissingFileStatus)
                    outcome = Outcome::NetworkAtFirstWindow;
            }
            QVERIFY2(outcome == c.outcome, (label + ": got " + outcomeName(outcome) + ", notices " +
                                            run.notices.join(',').toUtf8())
                                               .constData());
            qInfo("%s: %s", c.name, outcomeName(outcome));
            // The status is an optional, and an empty one equals no number, so a run that never
            // asked to end fails these checks too.
            switch (c.outcome) {
            case Outcome::Works:
                QVERIFY2(run.notices.isEmpty() && !run.endStatus, label.constData());
                walkEveryInstrument(*window, c, label);
                break;
            case Outcome::Network:
                QVERIFY2(run.notices == QStringList{"Network"}, label.constData());
                QVERIFY2(run.endStatus == qrx::kMissingFileStatus, label.constData());
                break;
            case Outcome::NetworkNo:
                QVERIFY2(run.endStatus == qrx::kIncorrectClockStatus, label.constData());
                break;
            case Outcome::NetworkAtFirstWindow:
                break; // judged above
            }
            // The window goes while the state it uses still exists. Objects given to deleteLater()
            // wait for an event loop that doesn't run here, so their deletion is forced before the
            // state is reset for the next case.
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            qrx::resetAppState();
        }
    }

    void unreadableFileEndsWithTheMissingFileNotice() {
        if (::geteuid() == 0)
            QSKIP("running as root: file permissions don't stop reading (the socket case "
                  "covers a file that can't be opened)");
        TempDir dir;
        soundFile().write(forecastIn(dir.path()));
        // No permissions at all shut out the owner as well. They are taken away only after the
        // writing, which needs them.
        QFile::setPermissions(forecastIn(dir.path()), QFileDevice::Permissions());
        std::unique_ptr<qrx::MainWindow> window;
        const Run run = startUp(dir.path(), &window);
        QCOMPARE(run.notices, QStringList{"Network"});
        // QCOMPARE wants both sides of one type, hence the wrapped constant.
        QCOMPARE(run.endStatus, std::optional<int>(qrx::kMissingFileStatus));
    }

private:
    /// The main window's load on a folder, notices closed and the program's end recorded.
    Run startUp(const QString& folder, std::unique_ptr<qrx::MainWindow>* window) {
        // State and date are set before the window exists, so that neither its constructor nor the
        // load sees the previous case's values.
        qrx::resetAppState();
        qrx::setTodayProvider([] { return kToday; });
        Run run;
        // Replaces the real ending, so the test process lives on. Only the first status is kept,
        // since code that runs on after it may ask again.
        auto previous = qrx::setProgramEndHandler([&](int status) {
            if (!run.endStatus)
                run.endStatus = status;
        });
        *window = std::make_unique<qrx::MainWindow>();
        (*window)->navigator().setMarketWindowFactory(qrx::marketWindowFactory());
        {
            // A notice is modal and would hold up load() until someone clicks. The closer notes
            // its name and lives just for this block.
            ModalCloser closer([&](QWidget* modal) { run.notices << modal->objectName(); });
            run.goesOn = (*window)->load(folder);
        }
        // The handler refers to the local run, so it must be gone before this function returns.
        qrx::setProgramEndHandler(previous);
        return run;
    }

    /// The first instrument's menu command, notices closed and the program's end recorded.
    Run openFirstWindow(qrx::MainWindow& window) {
        Run run;
        auto previous = qrx::setProgramEndHandler([&](int status) {
            if (!run.endStatus)
                run.endStatus = status;
        });
        {
            ModalCloser closer([&](QWidget* modal) { run.notices << modal->objectName(); });
            const qrx::Instrument& first = qrx::instruments().front();
            // Without such an action nothing is triggered, and the empty run makes the caller's
            // comparison fail.
            if (auto* action = window.findChild<QAction*>(QLatin1String(first.menuName)))
                action->trigger();
        }
        qrx::setProgramEndHandler(previous);
        return run;
    }

    /// Every instrument's menu command (its window's refresh cycle), then a statistic chart
    /// of NetProfit, as a click on that column's header draws it.
    void walkEveryInstrument(qrx::MainWindow& window, const Case& c, const QByteArray& label) {
        ModalCloser closer; // a refused chart's message box, should one come
        for (const qrx::Instrument& instrument : qrx::instruments()) {
            auto* action = window.findChild<QAction*>(QLatin1String(instrument.menuName));
            QVERIFY2(action, label.constData());
            action->trigger();
            auto* market = qobject_cast<qrx::MarketWindow*>(window.navigator().activeChild());
            QVERIFY2(market, (label + " " + instrument.menuName).constData());
            QCOMPARE(qrx::appState().currentInstrumentId, instrument.id);
            qrx::DataGrid* grid = market->statisticsGrid();
            if (c.gridRows && c.gridRows->first == instrument.id)
                QVERIFY2(grid->model()->rowCount() == c.gridRows->second,
                         (label + " rows: " + QByteArray::number(grid->model()->rowCount()))
                             .constData());
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                if (grid->columnDataField(column) == QLatin1String("NetProfit")) {
                    emit grid->headerClicked(column);
                }
            }
            if (instrument.id == 1) {
                const QString title =
                    qobject_cast<qrx::Graph*>(market->chartWidget())->state().title();
                qInfo("%s: chart \"%s\"", c.name, qPrintable(title));
                if (c.chartTitle)
                    QCOMPARE(title, QString::fromUtf8(c.chartTitle));
            }
            QTest::qWait(0);
        }
        // The board reads every instrument as the windows do.
        window.navigator().openSignalBoard();
        auto* board = qobject_cast<qrx::SignalBoardWindow*>(window.navigator().activeChild());
        QVERIFY2(board, label.constData());
        for (const qrx::BoardInstrument& instrument : board->model()->instruments())
            QVERIFY2(instrument.failure.isEmpty(),
                     (label + " board: " + instrument.failure.toUtf8()).constData());
    }
};

QTEST_MAIN(DamagedFilesTest)
#include "DamagedFilesTest.moc"
