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
/// An instrument chosen on the board opens only outside any other command and while its
/// board is still open: a command lets pending events run, and the choice arrives as such
/// an event, so two Enters typed ahead open one window.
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
    /// The same for an instrument (the signal board's row, a grid's menu).
    void openTrackRecordOf(qint16 id);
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
    /// An instrument chosen on a board: its menu command, unless a command is under way or
    /// the board has closed.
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
