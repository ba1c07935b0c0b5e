// The start-up on real windows: which notices appear, in which order and with which
// texts, and whether the program goes on or ends, for forecast files of every kind.

#include "ModalCloser.h"
#include "TempDir.h"
#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "forecast/IsolatedReader.h"
#include "forecast/ReadingPlace.h"
#include "shell/Clock.h"
#include "shell/ForecastStartUp.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/NoticeContent.h"
#include "shell/NoticeWindow.h"
#include "shell/ProgramEnd.h"
#include "shell/StartUpWindow.h"
#include "tools/demo/ForecastWriter.h"
#include "widgets/FirstPaint.h"
#include "widgets/LegacyFonts.h"
#include "widgets/Pictures.h"
#include "widgets/Twips.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>
#include <functional>
#include <optional>

using forecastwriter::ForecastFixture;
using forecastwriter::jetDays;

namespace {

// Ages are counted from this fixed day, which runStartUp hands to the program as today, so the
// outcomes do not depend on the date of the run.
const QDate kToday(2024, 3, 13);

/// What a modal window showed, and the state of the program while it was up.
struct NoticeSeen {
    QString name;
    // Text of the label SSPanel4, empty if the window has none. The new-version notice also has an
    // SSPanel4, holding a set-up instruction, so this is an age only under NetworkUp.
    QString ageLine;
    bool busyPointer = false;
    bool mainVisible = false;
    bool startUpVisible = false;
    bool statusBarVisible = false;
};

// Filled by callbacks while the load runs. A second end would overwrite endStatus unseen, so
// endCalls counts the calls as well.
struct StartUpResult {
    std::vector<NoticeSeen> notices;
    bool goesOn = false;
    std::optional<int> endStatus;
    int endCalls = 0;
};

// Qt returns null when no override pointer is set, so that must be ruled out before the shape is
// read.
bool isBusy() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

/// How the program reads the forecast file before its start-up takes the reading over.
enum class ReadAhead {
    None,  ///< not at all: the start-up reads
    Sound, ///< started before the windows, as the program does
    Late,  ///< started before the windows, by a reading process slow to answer
};

/// Runs the main window's load on a folder; the program's end is recorded, not taken.
StartUpResult runStartUp(const QString& folder, std::unique_ptr<qrx::MainWindow>* keep = nullptr,
                         ReadAhead readAhead = ReadAhead::None) {
    // Program state is global and outlives each window; without this a run would start from what
    // the previous one left behind.
    qrx::resetAppState();
    // The slow reader must be in place before the reading ahead starts. It is given the path of
    // the regular reader as its last argument, fetched before the override takes effect.
    if (readAhead == ReadAhead::Late)
        qrx::setReaderExecutable(
            QStringLiteral(QRX_FAULTY_READER),
            {QStringLiteral("late"), QStringLiteral("150"), qrx::readerExecutable()});
    if (readAhead != ReadAhead::None)
        qrx::ForecastStartUp::startReadingAhead(folder);
    // Must follow startReadingAhead: any earlier and the Late mode would begin its reading without
    // the slow reader.
    qrx::setReaderExecutable(QString());
    qrx::setTodayProvider([] { return kToday; });
    StartUpResult result;
    // The handler writes into the local result by reference, so the previous handler has to be
    // back in place before this function returns.
    auto previous = qrx::setProgramEndHandler([&](int status) {
        result.endStatus = status;
        ++result.endCalls;
    });
    // Made only after the reading ahead has begun, which is the order the Sound and Late modes are
    // meant to exercise.
    auto window = std::make_unique<qrx::MainWindow>();
    // Declared after the window, so it is destroyed first and its callback cannot outlive the
    // pointer it reads. The callback runs during load, while the notice is still up, which is why
    // it can sample the pointer and the visibility at that moment.
    ModalCloser closer([&](QWidget* modal) {
        NoticeSeen seen;
        seen.name = modal->objectName();
        if (auto* line = modal->findChild<QLabel*>(QStringLiteral("SSPanel4")))
            seen.ageLine = line->text();
        seen.busyPointer = isBusy();
        seen.mainVisible = window->isVisible();
        // Null if the start-up window does not exist yet; both flags below then stay false instead
        // of the callback failing.
        auto* startUp = window->findChild<qrx::StartUpWindow*>(QStringLiteral("Main1"));
        seen.startUpVisible = startUp && startUp->isVisible();
        seen.statusBarVisible = startUp && startUp->statusBar()->isVisible();
        result.notices.push_back(seen);
    });
    result.goesOn = window->load(folder);
    qrx::setProgramEndHandler(previous);
    qrx::setTodayProvider({});
    // With keep the caller takes the window over and can look at it after the run; otherwise it
    // dies on return. The local pointer is empty after the move, so no notice may open from here
    // on, as the closer's callback reads through it.
    if (keep)
        *keep = std::move(window);
    return result;
}

// A sound file whose latest day is newest: the three days start two days earlier, so for 13 March
// they are 11, 12 and 13 March. Cases take this file and spoil one thing in it.
ForecastFixture currentFile(QDate newest = kToday) {
    ForecastFixture f;
    f.addAllNames();
    f.addAdvice(1, "Hold", 1);
    f.addInstrumentDays(1, newest.addDays(-2), 3);
    return f;
}

using FixtureMaker = std::function<std::optional<ForecastFixture>()>;

// One forecast file and what the user should meet. The maker is a function, so each run builds its
// own fixture and changes to it cannot leak into another case. An empty ageLine means that the
// text is not checked.
struct Case {
    const char* name;
    FixtureMaker make; ///< nothing: no file at all
    QStringList notices;
    std::optional<int> endStatus; ///< nothing: the program goes on
    QString ageLine = {};
    bool dateUnusable = false; ///< the file opens, but has no date to judge
};

// The notices are listed in the order in which they must appear. A case with no end status expects
// the program to go on, even after a notice.
std::vector<Case> startUpCases() {
    const int missing = qrx::kMissingFileStatus;
    const int clock = qrx::kIncorrectClockStatus;
    return {
        {"missing file", [] { return std::nullopt; }, {"Network"}, missing},
        {"missing advice",
         [] {
             // The file itself exists here, but lacking a table it needs counts the same as no
             // file: same notice, same end status.
             auto f = currentFile();
             f.omitTable("advice");
             return f;
         },
         {"Network"},
         missing},
        {"missing IDIDX",
         [] {
             auto f = currentFile();
             f.omitIdIndex();
             return f;
         },
         {"Network"},
         missing},
        {"no Version row",
         [] {
             auto f = currentFile();
             f.removeVersionRow();
             return f;
         },
         {"Network"},
         missing},
        {"no VerNo column",
         [] {
             // The row is still there with its value; only the column's name differs, and that
             // alone makes the file unusable.
             auto f = currentFile();
             f.renameColumn("Version", "VerNo", "Release");
             return f;
         },
         {"Network"},
         missing},
        {"VerNo 1.000, dated today", [] { return currentFile(); }, {}, {}},
        {"VerNo 1.0",
         [] {
             // As a number 1.0 equals 1.000, yet the new-version notice is expected: the version
             // counts as text, not by value.
             auto f = currentFile();
             f.setVersion("1.0");
             return f;
         },
         {"NetworkNew"},
         {}},
        {"VerNo empty",
         [] {
             auto f = currentFile();
             f.setVersion("");
             return f;
         },
         {"NetworkNew"},
         {}},
        {"VerNo Null",
         [] {
             // A Null version is not taken for a different one: no notice appears and the program
             // goes on.
             auto f = currentFile();
             f.setVersion(std::nullopt);
             return f;
         },
         {},
         {}},
        {"dated yesterday", [] { return currentFile(kToday.addDays(-1)); }, {}, {}},
        {"two days old",
         [] { return currentFile(kToday.addDays(-2)); },
         {"NetworkUp"},
         {},
         "The File You Have Is 2 Days Old."},
        {"three days old, new version",
         [] {
             // Two notices in one run: the version is judged first, then the age. The age line is
             // looked for in the last notice, here NetworkUp.
             auto f = currentFile(kToday.addDays(-3));
             f.setVersion("2.000");
             return f;
         },
         {"NetworkNew", "NetworkUp"},
         {},
         "The File You Have Is 3 Days Old."},
        {"dated tomorrow", [] { return currentFile(kToday.addDays(1)); }, {"NetworkNo"}, clock},
        {"dated tomorrow, new version",
         [] {
             // The version notice still comes first, although the date then ends the program with
             // the clock status.
             auto f = currentFile(kToday.addDays(1));
             f.setVersion("1.001");
             return f;
         },
         {"NetworkNew", "NetworkNo"},
         clock},
        {"late time of day today",
         [] {
             // The newest entry is one second before midnight today. Its age must be 0 days;
             // rounding the time of day up would make it tomorrow's and bring the clock notice.
             auto f = currentFile(kToday.addDays(-1));
             f.addStat(2, kToday, 1.0).date = jetDays(kToday, QTime(23, 59, 59));
             return f;
         },
         {},
         {}},
        {"late time of day two days ago",
         [] {
             // The newest entry is from 23:30 two days ago, so the age is 2. Rounded up to the
             // next day it would be 1, and the notice would be missing. The older days, ending
             // five days ago, must not count.
             auto f = currentFile(kToday.addDays(-5));
             f.addStat(2, kToday, 1.0).date = jetDays(kToday.addDays(-2), QTime(23, 30));
             return f;
         },
         {"NetworkUp"},
         {},
         "The File You Have Is 2 Days Old."},
        {"one instrument ends earlier",
         [] {
             // The second instrument starts 30 days back and has 10 days, so it ends 21 days ago.
             // The newest date of the whole file decides, not the oldest of the last dates.
             auto f = currentFile(kToday);
             f.addInstrumentDays(2, kToday.addDays(-30), 10);
             return f;
         },
         {},
         {}},
        {"empty stat",
         [] {
             // Everything is present but the daily figures, so the file opens and only the search
             // for its newest date comes up with nothing.
             ForecastFixture f;
             f.addAllNames();
             f.addAdvice(1, "Hold", 1);
             return f;
         },
         {"Network"},
         missing,
         {},
         true},
        {"only Null dates",
         [] {
             // The rows remain and only their dates go, so counting rows would not be enough to
             // notice that the file cannot be dated.
             auto f = currentFile();
             for (auto& row : f.content().stats)
                 row.date.reset();
             return f;
         },
         {"Network"},
         missing,
         {},
         true},
        {"age beyond 16 bits",
         [] {
             // From 1 January 1900 to 13 March 2024 is 45362 days, more than the 32767 a qint16
             // can hold. Such an age counts as no usable date, not as an outdated file.
             ForecastFixture f;
             f.addAllNames();
             f.addAdvice(1, "Hold", 1);
             f.addStat(1, QDate(1900, 1, 1), 1.0);
             return f;
         },
         {"Network"},
         missing,
         {},
         true},
    };
}

} // namespace

// Lets QTest keep a ReadAhead in its data table. The macro specialises a Qt template, so it stands
// at global scope, outside the unnamed namespace, and ahead of its first use in addColumn.
Q_DECLARE_METATYPE(ReadAhead)

class StartUpTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the first test, so the substitutes are registered before any
    // window is made.
    void initTestCase() { qrx::registerLegacyFontSubstitutes(); }

    // QTest runs outcomes once for each row, so the 20 start-up cases are played through three
    // times, 60 start-ups in all, with the same expectations.
    void outcomes_data() {
        QTest::addColumn<ReadAhead>("readAhead");
        QTest::newRow("read at start-up") << ReadAhead::None;
        QTest::newRow("read ahead") << ReadAhead::Sound;
        QTest::newRow("read ahead, slow to answer") << ReadAhead::Late;
    }

    // Reading the file ahead, while the windows are made, changes nothing the user sees,
    // however long the reading takes.
    void outcomes() {
        QFETCH(ReadAhead, readAhead);
        for (const Case& c : startUpCases()) {
            // The row name tells only how the file was read, so each failure message has to name
            // the case itself.
            const QByteArray label = QByteArray("case: ") + c.name;
            TempDir dir;
            // A maker that returns nothing leaves the folder empty, which is the missing file
            // case.
            if (auto fixture = c.make())
                fixture->write(dir.filePath(QStringLiteral("QRX.ntw")));
            const StartUpResult result = runStartUp(dir.path(), nullptr, readAhead);

            QStringList names;
            for (const auto& n : result.notices)
                names << n.name;
            // Comparing whole lists catches a missing notice, an extra one and a wrong order at
            // once.
            QVERIFY2(names == c.notices,
                     (label + " notices: " + names.join(',').toUtf8()).constData());
            // The three checks belong together: a run either ends exactly once with the expected
            // status and load returns false, or it never calls the end handler and load returns
            // true.
            QVERIFY2(result.endStatus == c.endStatus, label.constData());
            QVERIFY2(result.goesOn == !c.endStatus.has_value(), label.constData());
            QVERIFY2(result.endCalls == (c.endStatus ? 1 : 0), label.constData());
            // Taking the last notice needs a list that is not empty. The cases with an age line
            // all expect a notice, and a wrong list has already left the test at the comparison of
            // names above.
            if (!c.ageLine.isEmpty())
                QVERIFY2(result.notices.back().ageLine == c.ageLine,
                         (label + " " + result.notices.back().ageLine.toUtf8()).constData());
            for (const NoticeSeen& n : result.notices) {
                // The main window and the start-up window are on the screen under every
                // notice; only the new-version notice keeps the hourglass.
                QVERIFY2(n.mainVisible && n.startUpVisible, label.constData());
                QVERIFY2(n.busyPointer == (n.name == QLatin1String("NetworkNew")),
                         (label + " pointer under " + n.name.toUtf8()).constData());
                // The status bar shows while the file opens, and only then.
                const bool whileOpening = n.name == QLatin1String("NetworkNew") ||
                                          (n.name == QLatin1String("Network") && !c.dateUnusable);
                // The Network notice has two origins: a file that cannot be opened properly, with
                // the status bar still up, and a file that opened but cannot be dated, with the
                // bar already hidden.
                QVERIFY2(n.statusBarVisible == whileOpening, label.constData());
            }
            // An hourglass left behind is tolerated only when the program is ending; a program
            // that goes on must have its normal pointer back.
            QVERIFY2(!QGuiApplication::overrideCursor() || c.endStatus, label.constData());
        }
    }

    // A reading program that is missing or stopped by its own limits is not a missing or
    // damaged file: the user is told what failed, in its words, and not to download again.
    void aFailingReaderIsToldApartFromTheFile() {
        struct ReaderCase {
            const char* name;
            QString program;
            QStringList arguments;
            QString expected;
        };
        const ReaderCase cases[] = {
            {"missing",
             QStringLiteral("/nonexistent/qrx-reader"),
             {},
             QStringLiteral("could not start its reading program \"/nonexistent/qrx-reader\"")},
            {"waiting time",
             QStringLiteral(QRX_FAULTY_READER),
             {QStringLiteral("hang")},
             QStringLiteral("took longer than the 1 s allowed")},
        };
        for (const ReaderCase& c : cases) {
            TempDir dir;
            currentFile().write(dir.filePath(QStringLiteral("QRX.ntw")));
            qrx::resetAppState();
            qrx::setReaderExecutable(c.program, c.arguments);
            qrx::setReadTimeLimitMs(300);
            qrx::setTodayProvider([] { return kToday; });
            std::optional<int> endStatus;
            auto previous = qrx::setProgramEndHandler([&](int status) { endStatus = status; });
            bool goesOn = true;
            std::vector<ModalCloser::Seen> seen;
            {
                ModalCloser closer;
                qrx::MainWindow window;
                goesOn = window.load(dir.path());
                seen = closer.seen();
            }
            qrx::setProgramEndHandler(previous);
            qrx::setTodayProvider({});
            qrx::setReadTimeLimitMs(0);
            qrx::setReaderExecutable(QString());

            QVERIFY2(!goesOn, c.name);
            QCOMPARE(endStatus, std::optional<int>(qrx::kReaderFailureStatus));
            QCOMPARE(seen.size(), std::size_t(1));
            QCOMPARE(seen.front().objectName, QStringLiteral("ReaderFailure"));
            QVERIFY2(seen.front().labelTexts.join(' ').contains(c.expected),
                     qPrintable(seen.front().labelTexts.join(' ')));
        }
    }

    void successfulStartUpLeavesTheStartUpWindowShowing() {
        TempDir dir;
        currentFile().write(dir.filePath(QStringLiteral("QRX.ntw")));
        std::unique_ptr<qrx::MainWindow> window;
        const StartUpResult result = runStartUp(dir.path(), &window);
        QVERIFY(result.goesOn);
        QCOMPARE(window->windowTitle(), QStringLiteral("QUORAX"));
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        // The size the window would return to when no longer maximised is that of the full screen.
        QCOMPARE(window->normalGeometry().size(),
                 QGuiApplication::primaryScreen()->geometry().size());
        auto* startUp = window->findChild<qrx::StartUpWindow*>(QStringLiteral("Main1"));
        QVERIFY(startUp && startUp->isVisible());
        QVERIFY(!startUp->statusBar()->isVisible());
        QCOMPARE(window->navigator().activeChild(), startUp);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // The newest date in the file is the fixed today, hence 0. QCOMPARE wants both sides of
        // one type, hence the qint16.
        QCOMPARE(qrx::appState().forecastAgeDays, qint16(0));
        QVERIFY(qrx::appState().session);
        // The session is open for the run, its names table on "IDIDX".
        QCOMPARE(qrx::appState().session->names().index(), QStringLiteral("IDIDX"));
    }

    // The start-up window's pictures, drawn in a thread while the windows are made, are
    // the very pictures it would draw itself; each is taken once, later ones are drawn.
    void picturesDrawnAheadAreTheSameAsDrawnAtOnce() {
        // Turns both pictures into images, which stay valid after the window is gone and can be
        // compared pixel by pixel.
        auto shownPictures = [](qrx::MainWindow& window) {
            auto* image = window.findChild<QLabel*>(QStringLiteral("Image1"));
            auto* logo = window.findChild<QLabel*>(QStringLiteral("Picture1"));
            return std::make_pair(image->pixmap().toImage(), logo->pixmap().toImage());
        };
        TempDir dir;
        currentFile().write(dir.filePath(QStringLiteral("QRX.ntw")));
        std::unique_ptr<qrx::MainWindow> direct;
        QVERIFY(runStartUp(dir.path(), &direct).goesOn);
        const auto drawnAtOnce = shownPictures(*direct);
        // The first window is gone before the second start-up, so the two never exist together.
        direct.reset();

        std::unique_ptr<qrx::MainWindow> window;
        {
            // Has to start before the window is made, since that is when the pictures are taken.
            const auto ahead = qrx::StartUpWindow::drawPicturesAhead();
            QVERIFY(runStartUp(dir.path(), &window).goesOn);
            QCOMPARE(shownPictures(*window), drawnAtOnce);
            const QSize logoSize = drawnAtOnce.second.size();
            // The window has already taken the logo drawn ahead, so this request is drawn afresh
            // and must still give the same picture at the same size.
            QCOMPARE(qrx::pictures::logoPicture(logoSize).toImage(), drawnAtOnce.second);
        }
        // Two null images compare as equal, so without this the comparisons above could pass with
        // nothing drawn.
        QVERIFY(!drawnAtOnce.first.isNull() && !drawnAtOnce.second.isNull());
    }

    // Mapping a window's drawing memory ahead changes nothing on the screen, also when the
    // window is resized before it is shown.
    void windowPreparedForItsFirstPaintPaintsWhole() {
        // The default QSize is invalid and stands for no resize; the other grows the window from
        // 320 by 200 after its drawing memory was prepared.
        for (const QSize later : {QSize(), QSize(640, 480)}) {
            QWidget window;
            window.setAutoFillBackground(true);
            window.setPalette(QPalette(QColor(0, 0, 80)));
            window.resize(320, 200);
            qrx::prepareFirstPaint(&window);
            if (later.isValid())
                window.resize(later);
            window.show();
            // Until the window is exposed, a grab may catch the screen without its contents.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QImage shown = window.screen()
                                     ->grabWindow(window.winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            // A grab is in device pixels: 320 by 200 at a ratio of 2 gives 640 by 400.
            QCOMPARE(shown.size(), window.size() * window.devicePixelRatio());
            // After the resize the bottom right corner lies outside the area first prepared, so an
            // unpainted extension would show there.
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(shown.width() - 1, shown.height() - 1)})
                QCOMPARE(QColor(shown.pixel(corner)), QColor(0, 0, 80));
        }
    }

    void appFolderHasExactlyOneSeparatorAtItsEnd() {
        QCOMPARE(qrx::appFolderFrom(QStringLiteral("/"), QLatin1Char('/')), QStringLiteral("/"));
        QCOMPARE(qrx::appFolderFrom(QStringLiteral("/opt/quorax"), QLatin1Char('/')),
                 QStringLiteral("/opt/quorax/"));
        QCOMPARE(qrx::appFolderFrom(QStringLiteral("C:\\"), QLatin1Char('\\')),
                 QStringLiteral("C:\\"));
        QCOMPARE(qrx::appFolderFrom(QStringLiteral("C:\\QUORAX"), QLatin1Char('\\')),
                 QStringLiteral("C:\\QUORAX\\"));

        // The load takes the executable's folder; a root folder gets no second separator.
        runStartUp(QStringLiteral("/"));
        // The state outlives the window that runStartUp has destroyed, so it can be read here
        // whatever the outcome of the load.
        QCOMPARE(qrx::appState().appFolder, QStringLiteral("/"));
        TempDir dir;
        runStartUp(dir.path());
        QCOMPARE(qrx::appState().appFolder, dir.path() + QLatin1Char('/'));
        // The folder is empty, so the path is recorded even when there is no file to find.
        QCOMPARE(qrx::appState().forecastFile, dir.path() + QStringLiteral("/QRX.ntw"));
    }

    // The recorded path must carry the spelling found on disk, since a file system that tells case
    // apart would not open the other one.
    void forecastFileIsFoundWhateverTheCaseOnDisk() {
        TempDir dir;
        currentFile().write(dir.filePath(QStringLiteral("qrx.NTW")));
        const StartUpResult result = runStartUp(dir.path());
        QVERIFY(result.notices.empty());
        QVERIFY(result.goesOn);
        QCOMPARE(qrx::appState().forecastFile, dir.filePath(QStringLiteral("qrx.NTW")));
    }

    void noticeTextsAndPlaces() {
        struct Expected {
            qrx::Notice notice;
            const char* caption;
            QStringList panels; ///< "name=text", top to bottom
        };
        // The double and trailing spaces in these texts are part of what is expected: they are
        // compared character by character.
        const QString site =
            QStringLiteral("SSPanel2=You Get The File From The Download Site at quorax.example ");
        const QString fileName =
            QStringLiteral("SSPanel3=Name Of The File: QRXmmddyy.zip (mmddyy : date of the file)");
        const QString unzip = QStringLiteral(
            "SSPanel5=After Download Unzip The File And Copy The Unzipped File  'QRX.ntw' to "
            "The Directory Where QUORAX Is Installed");
        const QString again = QStringLiteral("SSPanel6=Now Run QUORAX Again");
        // Panels follow their place in the window, not their numbers: the clock notice has
        // SSPanel3 above SSPanel2. The age of 12 passed to each notice shows up only in NetworkUp.
        const std::vector<Expected> expected{
            {qrx::Notice::Network,
             "Missing Network File",
             {QStringLiteral("SSPanel1=You Have Tried To Run QUORAX Without The NetWork File"),
              site, fileName, unzip, again}},
            {qrx::Notice::NetworkUp,
             "Update Networks",
             {QStringLiteral("SSPanel1=You Need To Update  QUORAX' s Network File."),
              QStringLiteral("SSPanel4=The File You Have Is 12 Days Old."), site, fileName, unzip,
              again}},
            {qrx::Notice::NetworkNo,
             "Incorrect Date/Time",
             {QStringLiteral("SSPanel1=Your Computers Date / Time Is Incorrect."),
              QStringLiteral("SSPanel3=Because Of The Training Of The Artificial Neural "
                             "Networks QUORAX Will Only Run If The Date/Time Is Correct."),
              QStringLiteral("SSPanel2=Correct The Date/Time In Windows Controlpanel 'Date/Time'"),
              again}},
            {qrx::Notice::NetworkNew,
             "New QUORAX Version",
             {QStringLiteral("SSPanel1=New Free Version Upgrade !!!"), site,
              QStringLiteral("SSPanel3=Name Of The File: QUORAXxxxxx.zip (xxxxx: Version No) "),
              QStringLiteral("SSPanel5=After Download Unzip The Files To A Temporary "
                             "Directory. To Avoid Conflicts With The New Program, It Is "
                             "Recommended To Uninstall The Old Program Before Starting The "
                             "New Installation."),
              QStringLiteral("SSPanel4=Run 'Setup.exe' And Follow Instructions on the Screen."),
              again}},
        };
        for (const Expected& e : expected) {
            qrx::NoticeWindow window(qrx::noticeContent(e.notice, 12));
            window.load();
            QCOMPARE(window.windowTitle(), QString::fromUtf8(e.caption));
            auto* frame = window.findChild<QWidget*>(QStringLiteral("Frame1"));
            QVERIFY(frame);
            QStringList panels;
            // The order in which Qt finds the labels need not be that on the screen, so they are
            // sorted by height before the comparison.
            QList<QLabel*> labels = frame->findChildren<QLabel*>();
            std::sort(labels.begin(), labels.end(),
                      [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
            for (QLabel* label : labels)
                panels << label->objectName() + QLatin1Char('=') + label->text();
            QCOMPARE(panels, e.panels);
            auto* ok = window.findChild<QWidget*>(QStringLiteral("SSCommand1"));
            QVERIFY(ok);
            // Only the top of the button varies by notice. A twip is 1/1440 inch, so at 96 dots
            // per inch 15 make a pixel and the button measures 57 by 25 pixels.
            QCOMPARE(
                ok->geometry(),
                qrx::twipsRect(&window, 2760, qrx::noticeContent(e.notice).buttonTop, 855, 375));
            // Only the clock notice keeps a close box.
            QCOMPARE(bool(window.windowFlags() & Qt::WindowCloseButtonHint),
                     e.notice == qrx::Notice::NetworkNo);
        }
        // Placement: centred on the screen, or at its designed place without a load step.
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        qrx::NoticeWindow centred(qrx::noticeContent(qrx::Notice::Network));
        centred.load();
        // Each half is rounded down by itself: a window 401 wide on a screen of 1024 stands at 512
        // - 200 = 312, whereas halving the difference would give 311.
        QCOMPARE(centred.pos(), QPoint(screen.width() / 2 - centred.width() / 2,
                                       screen.height() / 2 - centred.height() / 2));
        qrx::NoticeWindow designed(qrx::noticeContent(qrx::Notice::NetworkNew));
        designed.load();
        // At 96 dots per inch this is the point 135, 92.
        QCOMPARE(designed.pos(), qrx::twipsPoint(&designed, 2025, 1380));
    }

    // One day old is still current and two is outdated, so a file from yesterday raises no notice.
    // Any negative age means a date in the future.
    void ageThresholdsAreStrict() {
        using qrx::ForecastAge;
        QCOMPARE(qrx::judgeForecastAge(-1), ForecastAge::FutureDated);
        QCOMPARE(qrx::judgeForecastAge(0), ForecastAge::Current);
        QCOMPARE(qrx::judgeForecastAge(1), ForecastAge::Current);
        QCOMPARE(qrx::judgeForecastAge(2), ForecastAge::Outdated);
        // The last age that fits a qint16; one day more gives no value instead of wrapping round
        // to a negative age, which would look like a future date.
        QCOMPARE(qrx::forecastAgeDays(kToday.addDays(-32767), kToday),
                 std::optional<qint16>(32767));
        QCOMPARE(qrx::forecastAgeDays(kToday.addDays(-32768), kToday), std::nullopt);
        // The range reaches one further on the negative side, so 32768 days ahead still fits and
        // 32769 does not.
        QCOMPARE(qrx::forecastAgeDays(kToday.addDays(32768), kToday),
                 std::optional<qint16>(-32768));
        QCOMPARE(qrx::forecastAgeDays(kToday.addDays(32769), kToday), std::nullopt);
    }
};

// Supplies the main function, which sets up the Qt application and runs the private slots. The
// include after it brings in the code moc generates, needed here because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
