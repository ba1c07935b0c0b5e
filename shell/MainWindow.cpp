#include "shell/MainWindow.h"

#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/ForecastFigures.h"
#include "shell/AboutBox.h"
#include "shell/CommonDialog.h"
#include "shell/ForecastNews.h"
#include "shell/ForecastStartUp.h"
#include "shell/ForecastUpdates.h"
#include "shell/MainToolbar.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "widgets/AccessKeys.h"
#include "widgets/FirstPaint.h"
#include "widgets/Pictures.h"
#include "widgets/ScreenPlacement.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

namespace qrx {

namespace {

// The designed place and size in twips. At 96 dpi, 15 twips make a pixel, so 11880 by 6495 is 792
// by 433 pixels.
constexpr int kDesignLeft = 60;
constexpr int kDesignTop = 930;
constexpr int kDesignWidth = 11880;
constexpr int kDesignHeight = 6495;

// A caption's own "&" shows as itself; the access key only adds a mark.
QAction* addItem(QMenu* menu, const char* name, const QString& caption, char accessKey) {
    QAction* action = menu->addAction(textWithAccessKey(caption, QLatin1Char(accessKey)));
    action->setObjectName(QLatin1String(name));
    return action;
}

QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption, char accessKey) {
    const QString shown = QString::fromUtf8(caption);
    QMenu* menu = bar->addMenu(textWithAccessKey(shown, QLatin1Char(accessKey)));
    menu->setObjectName(QLatin1String(name));
    // The open menu has no name of its own otherwise; the bar's entry and the items take
    // theirs from the text without its mark.
    menu->setAccessibleName(shown);
    return menu;
}

} // namespace

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("MAIN"));
    setWindowIcon(pictures::applicationIcon());
    setGeometry(QRect(twipsPoint(this, kDesignLeft, kDesignTop),
                      twipsSize(this, kDesignWidth, kDesignHeight)));

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("ChildArea"));
    // The system's application-workspace colour: the palette's dark shade.
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);

    m_images = new ImageList(this);
    m_images->setObjectName(QStringLiteral("ImageList1"));
    for (int number = 1; number <= 5; ++number)
        m_images->add(pictures::toolbarPicture(number));

    m_toolbar = new MainToolbar(*m_images, this);
    addToolBar(Qt::BottomToolBarArea, m_toolbar);

    m_commonDialog = new CommonDialog(this);
    m_navigator = new Navigator(this, m_area, m_toolbar, m_commonDialog);
    connect(m_toolbar, &MainToolbar::buttonClicked, m_navigator, &Navigator::toolbarClicked);
    m_forecastUpdates = new ForecastUpdates(
        *m_navigator, [this](const QString& message) { showForecastMessage(message); }, this);
    m_forecastNews = new ForecastNews(
        *m_navigator, [this](const QString& message) { showForecastMessage(message); },
        [this] { bringForward(); }, this);
    // How each new file changed the signals is told from this one place.
    connect(m_forecastUpdates, &ForecastUpdates::forecastSwitched, m_forecastNews,
            &ForecastNews::followSwitch);
    connect(m_navigator, &Navigator::signalBoardShown, m_forecastNews, &ForecastNews::tellBoard);

    buildMenus();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    QMenu* download = addMenu(bar, "DownL", "Download", 'D');
    connect(addItem(download, "Web", QStringLiteral("QUORAX Website"), 'W'), &QAction::triggered,
            m_navigator, &Navigator::openDownloadFromMenu);

    for (MarketKind kind : kMarketWindows) {
        const GroupMenu group = groupMenu(kind);
        QMenu* menu = addMenu(bar, group.name, group.caption, group.accessKey);
        const auto button = static_cast<qint16>(groupButton(kind));
        for (const Instrument& instrument : menuInstruments(kind)) {
            QAction* item =
                addItem(menu, instrument.menuName, QString::fromUtf8(instrument.menuCaption),
                        instrument.menuAccessKey);
            const qint16 id = instrument.id;
            connect(item, &QAction::triggered, m_navigator, [this, kind, button, id] {
                m_navigator->openInstrumentWindow(kind, button, id);
            });
        }
    }

    QMenu* help = addMenu(bar, "Help", "Help", 'H');
    connect(addItem(help, "QRXHELP", QStringLiteral("QUORAX Helpfile Contents"), 'H'),
            &QAction::triggered, m_navigator, &Navigator::openHelpFile);
    connect(addItem(help, "About", QStringLiteral("About"), 'A'), &QAction::triggered, this,
            &MainWindow::showAbout);

    // F10 opens the first menu, as in GNOME and KDE programs; the arrows go on from there.
    auto* openMenus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    openMenus->setObjectName(QStringLiteral("OpenMenusKey"));
    connect(openMenus, &QShortcut::activated, bar,
            [bar] { bar->setActiveAction(bar->actions().value(0)); });
}

bool MainWindow::load(const QString& executableFolder) {
    appState().appFolder =
        appFolderFrom(QDir::toNativeSeparators(executableFolder), QDir::separator());
    sizeToScreen();
    setWindowTitle(QStringLiteral("QUORAX"));

    ForecastStartUp startUp(*m_navigator);
    if (!startUp.openForecastFile())
        return false;
    if (!startUp.checkForecastDate()) {
        endProgramNow(startUp.endStatus());
        return false;
    }
    // Beyond the start-up: a newer file that replaces this one is shown while the program
    // runs.
    m_forecastUpdates->start();
    // The signal board's and the track records' figures, worked out in the background.
    computeFiguresAheadOf(appState().session, appState().forecastFile, QLocale());
    m_forecastNews->start();
    return true;
}

void MainWindow::showForecastMessage(const QString& message) {
    if (!m_forecastMessage) {
        // A label rather than the bar's own message, so that assistive technology reads it
        // and nothing the bar shows for a moment takes it away.
        m_forecastMessage = new QLabel(this);
        m_forecastMessage->setObjectName(QStringLiteral("ForecastMessage"));
        m_forecastMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long message takes more lines of the bar, never a reason for the window to
        // grow beyond the screen.
        m_forecastMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_forecastMessage->setWordWrap(true);
        // A wrapped label asks for the height of its narrowest form; at most this many
        // lines keep the bar from taking the window.
        constexpr int kMessageLines = 4;
        m_forecastMessage->setMaximumHeight(m_forecastMessage->fontMetrics().lineSpacing() *
                                                kMessageLines +
                                            2 * m_forecastMessage->margin());
        statusBar()->setObjectName(QStringLiteral("StatusBar"));
        statusBar()->addWidget(m_forecastMessage, 1);
    }
    m_forecastMessage->setText(message);
    m_forecastMessage->setToolTip(message);
    m_forecastMessage->setAccessibleName(message);
}

QString MainWindow::forecastMessage() const {
    return m_forecastMessage ? m_forecastMessage->text() : QString();
}

void MainWindow::bringForward() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::sizeToScreen() {
    // The size of the screen, then maximised; left and top keep their design values, so
    // restoring the window later gives it the screen's size.
    resize(screenSize());
    setWindowState(windowState() | Qt::WindowMaximized);
    prepareFirstPaint(this);
}

void MainWindow::showAbout() {
    // m_about is a QPointer and becomes null if the box is deleted, in which case the next call
    // makes a new one. load runs once for each box, while showing and raising happen on every
    // call.
    if (!m_about) {
        m_about = new AboutBox(this);
        m_about->load();
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Each child window runs its own close handling before the main window goes.
    m_area->closeAllSubWindows();
    // A child that refused to close is still in the list; the main window then stays open too.
    if (!m_area->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace qrx
