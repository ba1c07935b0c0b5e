#pragma once

#include "marketsession/SignalBoardModel.h"
#include "marketsession/SignalChanges.h"
#include "shell/DesktopNotifier.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qrx {

class ForecastSession;
class Navigator;
class SignalBoardWindow;

/// What the user is told of each forecast file that replaces the one in use: how the
/// signals changed from the file before (compareBoards), on the signal board, in the
/// status bar and in a desktop notification, and the data's age, kept up to date while
/// the program runs across midnight.
///
/// followSwitch is the one place that learns of a new file; MainWindow calls it from
/// ForecastUpdates::forecastSwitched. The file before is the one in use when start() or
/// the last switch ran: its session is held only until the next switch has compared it.
class ForecastNews : public QObject {
    Q_OBJECT
public:
    /// `tell` shows the status bar's message; `raise` brings the main window forward.
    ForecastNews(Navigator& navigator, std::function<void(const QString&)> tell,
                 std::function<void()> raise, QObject* parent = nullptr);

    /// The start-up's file is in use (appState()): the one the first switch compares with.
    void start();
    /// appState() now holds `file`, newest forecast of `newestDate`, and every view shows
    /// it: the changes from the file before are worked out and told.
    void followSwitch(const QString& file, const QDate& newestDate);
    /// The changes from the file before to `file` told: on the open board, in the status
    /// bar (the age, then changesSentence, on as many lines as the bar gives) and in the
    /// notification (the age after changeLines, every change on a line of its own).
    void tellChanges(std::vector<SignalChange> changes, const QString& file,
                     const QDate& newestDate);
    /// The date may have changed (a timer looks at least once an hour and just after
    /// midnight): on a new day the age is counted again and said again.
    void checkDay();
    /// A signal board has been opened: it shows the changes of the last switch.
    void tellBoard(SignalBoardWindow* board) const;

    /// The changes of the last switch; nothing before the first.
    const std::optional<std::vector<SignalChange>>& changes() const { return m_changes; }
    /// The status bar's text from the first switch on: the age, then the changes.
    QString statusText() const;
    DesktopNotifier& notifier() { return *m_notifier; }
    /// For the tests: a notifier on a bus of their own.
    void setNotifier(std::unique_ptr<DesktopNotifier> notifier);

private:
    void notify() const;
    void showBoardChosen();
    void scheduleDayCheck();

    Navigator& m_navigator;
    std::function<void(const QString&)> m_tell;
    std::function<void()> m_raise;
    std::unique_ptr<DesktopNotifier> m_notifier;
    /// The file in use before the first switch, read for its figures only when it is
    /// compared.
    std::shared_ptr<const ForecastSession> m_startUpSession;
    QString m_startUpFile;
    /// The figures of the file in use, from the last switch on.
    std::optional<std::vector<BoardInstrument>> m_boardInUse;
    std::optional<std::vector<SignalChange>> m_changes;
    QString m_file;
    QDate m_newestDate;
    QDate m_day;
    QTimer m_dayTimer;
    QTimer m_boardRetry;
};

} // namespace qrx
