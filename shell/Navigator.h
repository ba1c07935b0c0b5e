#pragma once

#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "market/MarketView.h"

#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace qrx {

class CommonDialog;
class MainToolbar;
class SignalBoardWindow;
class StartUpWindow;

/// The main window's commands that change its child window: the 24 instrument menu
/// commands, the main toolbar's buttons, the Download menu's `Web` item and the help.
/// At most one child is open at a time: every command first closes the active one.
///
/// The view buttons follow one rule: after a navigation command, the button of the view it
/// opened is disabled and the other five are enabled. The download window enables its
/// button again whenever it closes. The signal board's button (16) keeps beside them:
/// disabled while the board is the view just opened, enabled after any other command. The
/// track record's button (18) is disabled until an instrument has been chosen and while
/// the track record is the view just opened.
///
/// A request that arrives from outside any command (an instrument chosen on the board, a
/// track record asked for by a view, the desktop notification's "show") runs only when
/// mayRunRequestNow says so: a command lets pending events run, and such a request arrives
/// as one of them, so run then it would open a second window beside the command's, or
/// change what a notice or menu on show is about. A request from a view is dropped then
/// (Enters typed ahead open one window; an instrument chosen on a board that has closed goes
/// with it); the notification's is held until it may run (ForecastNews).
class Navigator : public QObject {
    Q_OBJECT
public:
    Navigator(QWidget* mainWindow, QMdiArea* childArea, MainToolbar* toolbar,
              CommonDialog* commonDialog);

    /// The market windows' maker; until one is set, showing a market window fails (and
    /// the commands pass over that step).
    void setMarketWindowFactory(MarketWindowFactory factory);

    /// Menu instrument command: every step attempted, a failing one passed over silently.
    void openInstrumentWindow(MarketKind window, qint16 groupButton, qint16 instrumentId);
    /// Click of a main toolbar button, by its 1-based index.
    void toolbarClicked(int index);
    /// The Download menu's `Web` item: every step attempted, failures passed over.
    void openDownloadFromMenu();
    /// Opens the help file at its contents; touches neither the child nor the toolbar.
    void openHelpFile();
    /// The signal board's button and Ctrl+B: closes the active child and shows the board.
    void openSignalBoard();
    /// The track record's button and Ctrl+T: closes the active child and shows the track
    /// record of the instrument chosen last.
    void openTrackRecord() { openTrackRecordOf(appState().currentInstrumentId); }
    /// The same for an instrument (the signal board's row, a grid's menu): a request,
    /// dropped unless mayRunRequestNow.
    void openTrackRecordOf(qint16 id);
    /// Whether a request from outside any command may run now: no command of the
    /// navigator is under way, no refresh cycle runs, no pass through events is nested in
    /// a command or in a closing window's handling (NestedEventPass), and no modal window
    /// or popup menu is open.
    bool mayRunRequestNow() const;
    /// The open signal board, or nullptr.
    SignalBoardWindow* signalBoard() const;

    /// Creates and shows the start-up window `Main1` as the active child (its load runs).
    StartUpWindow* showStartUpWindow();
    /// The active child window's content (its sub-window's widget), or nullptr.
    QWidget* activeChild() const;
    /// Closes the active child window, which runs its own close handling; none, nothing.
    void closeActiveChild();
    /// A newer forecast file is in appState(): every open child window that follows the
    /// forecast (ForecastFollower) shows it.
    void followForecast();
    /// The date has changed while the file stayed: every open child window that follows
    /// the forecast says the data's age again (ForecastFollower::followNewDay).
    void followNewDay();

signals:
    /// A new signal board is on show, filled from appState()'s session.
    void signalBoardShown(SignalBoardWindow* board);

private:
    QMdiSubWindow* addChild(QWidget* widget, Qt::WindowFlags flags);
    /// Shows the download window; throws when it can't.
    void showDownload();
    /// Shows a new market window of a kind and returns it; throws when it can't.
    QWidget* showMarketWindow(MarketKind kind);
    /// Shows a new signal board, filled; throws when it can't.
    void showSignalBoard();
    /// The view buttons' rule: every view button but that of the view just opened is
    /// enabled (that one was disabled as the command began).
    void enableViewButtonsBut(int opened);
    /// The steps of a toolbar click after the first two.
    void runToolbarView(int index);
    /// An instrument chosen on a board: its menu command, unless the request may not run
    /// now or the board is no longer the active child.
    void chooseOnBoard(const QPointer<QWidget>& board, qint16 instrumentId);
    /// Shows a new track record window of an instrument; throws when it can't.
    void showTrackRecord(qint16 id);
    /// Enables the track record's button once an instrument has been chosen, unless the
    /// track record is the active child.
    void enableTrackRecordButton();

    QWidget* m_mainWindow;
    QMdiArea* m_area;
    MainToolbar* m_toolbar;
    CommonDialog* m_commonDialog;
    MarketWindowFactory m_marketFactory;
    int m_commandsRunning = 0;     ///< commands under way, nested or not
    qint16 m_recordInstrument = 0; ///< whose track record the button's click shows
};

} // namespace qrx
