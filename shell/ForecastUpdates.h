#pragma once

#include "forecast/ForecastWatcher.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace qrx {

class Navigator;

/// Keeps the running program on the newest good forecast file. The start-up's file is
/// watched (ForecastWatcher); a file that replaces it is read whole in the background and
/// judged as the start-up judges its file (judgeForecast): the new-version notice when it
/// names another program version, the age notice when it is two or more days old. Then, in
/// one step on the user-interface thread, appState() takes its session, every open view
/// shows again from it what it showed (Navigator::followForecast, each ForecastFollower),
/// the main window's status bar names the file and its date, and forecastSwitched is
/// emitted.
///
/// A file that can't be read, has no forecast date, is dated later than today, can't
/// answer the queries the views make of it (checkViewQueries, run before the switch) or is
/// gone changes nothing: the program stays on the last good file, the status bar says what
/// was wrong with the new one and forecastRefused is emitted (only at start-up do these
/// end the program).
///
/// The switch waits while a refresh cycle runs, a pass through events is nested in a
/// command or in a closing window's handling (NestedEventPass), a mouse button is held (a
/// drag, a pan of a chart), or a modal window or a popup menu is open, so that no view ever
/// reads parts of two files; a newer reading that arrives meanwhile takes the place of the
/// one waiting.
class ForecastUpdates : public QObject {
    Q_OBJECT
public:
    /// `tell` shows a message to the user (the main window's status bar).
    ForecastUpdates(Navigator& navigator, std::function<void(const QString&)> tell,
                    QObject* parent = nullptr);

    /// Starts watching appState().forecastFile, whose session appState() holds. False
    /// when the system can't tell of changes to it: the status bar then says so, and that
    /// the file is looked at every few seconds instead.
    bool start();
    const ForecastWatcher& watcher() const { return m_watcher; }
    /// True while a file read whole waits for the program to be idle to be judged.
    bool switchWaiting() const { return m_waiting.has_value(); }

    // The outcome of each new file, for whoever watches the program from outside its views
    // (ForecastNews tells the user what changed; the tests and benchmarks wait on them); a
    // view learns of a new file as a ForecastFollower, never from these.
signals:
    /// Every view now shows `file`, whose newest forecast is of `newestDate`:
    /// appState().session and appState().forecastFile are its.
    void forecastSwitched(const QString& file, const QDate& newestDate);
    /// A file that replaced the one in use can't be shown, for the reason given (which
    /// names it); every view stays on the file it shows.
    void forecastRefused(const QString& file, const QString& why);

private:
    void take(const ForecastReading& reading);
    void takeWhenIdle();
    /// False while switching could change what a running command reads.
    bool idle() const;
    void refuse(const ForecastReading& reading, const QString& why);
    void switchTo(const ForecastReading& reading, qint16 ageDays);
    void tell(const QString& message) const;
    QString stillShowing() const;

    Navigator& m_navigator;
    std::function<void(const QString&)> m_tell;
    ForecastWatcher m_watcher;
    QDate m_newestInUse;
    std::optional<ForecastReading> m_waiting;
    QTimer m_retry;
};

} // namespace qrx
