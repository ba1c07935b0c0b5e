#include "shell/ForecastNews.h"

#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/ForecastAgeText.h"
#include "marketsession/ForecastFigures.h"
#include "shell/Clock.h"
#include "shell/Navigator.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace qrx {

namespace {

/// The longest the program goes without looking at the date: a computer that slept over
/// midnight, or whose clock was set, is caught up within it.
constexpr qint64 kLongestDayCheckMs = 60 * 60 * 1000;
/// How often the board's opening, chosen in the notification, looks again while the
/// program is busy.
constexpr int kBoardRetryMs = 50;

} // namespace

ForecastNews::ForecastNews(Navigator& navigator, std::function<void(const QString&)> tell,
                           std::function<void()> raise, QObject* parent)
    : QObject(parent), m_navigator(navigator), m_tell(std::move(tell)), m_raise(std::move(raise)) {
    m_dayTimer.setSingleShot(true);
    connect(&m_dayTimer, &QTimer::timeout, this, &ForecastNews::checkDay);
    m_boardRetry.setSingleShot(true);
    m_boardRetry.setInterval(kBoardRetryMs);
    connect(&m_boardRetry, &QTimer::timeout, this, &ForecastNews::showBoardChosen);
    setNotifier(std::make_unique<DesktopNotifier>());
}

void ForecastNews::setNotifier(std::unique_ptr<DesktopNotifier> notifier) {
    m_notifier = std::move(notifier);
    connect(m_notifier.get(), &DesktopNotifier::defaultActionInvoked, this,
            &ForecastNews::showBoardChosen);
}

void ForecastNews::start() {
    m_startUpSession = appState().session;
    m_startUpFile = appState().forecastFile;
    m_file = m_startUpFile;
    try {
        if (m_startUpSession)
            m_newestDate = newestForecastDate(*m_startUpSession->database()).value_or(QDate());
    } catch (const std::exception&) {
        // The start-up has judged this file; without a date there is no age to keep.
    }
    m_day = today();
    scheduleDayCheck();
}

void ForecastNews::followSwitch(const QString& file, const QDate& newestDate) {
    std::vector<BoardInstrument> before =
        m_boardInUse ? std::move(*m_boardInUse)
                     : boardFigures(m_startUpSession, m_startUpFile, QLocale());
    m_startUpSession.reset(); // its figures are all that is needed of it
    m_boardInUse = boardFigures(appState().session, file, QLocale());
    tellChanges(compareBoards(before, *m_boardInUse), file, newestDate);
}

void ForecastNews::tellChanges(std::vector<SignalChange> changes, const QString& file,
                               const QDate& newestDate) {
    m_changes = std::move(changes);
    m_file = file;
    m_newestDate = newestDate;
    m_day = today();

    if (SignalBoardWindow* board = m_navigator.signalBoard())
        tellBoard(board);
    m_tell(statusText());
    notify();
}

void ForecastNews::checkDay() {
    const QDate now = today();
    if (now != m_day && m_newestDate.isValid()) {
        m_day = now;
        if (const auto age = forecastAgeDays(m_newestDate, now))
            appState().forecastAgeDays = *age;
        m_navigator.followNewDay();
        if (m_changes)
            m_tell(statusText());
    }
    scheduleDayCheck();
}

void ForecastNews::scheduleDayCheck() {
    const QDateTime now = QDateTime::currentDateTime();
    // Just after midnight, by this computer's clock.
    const qint64 toMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0))) + 1000;
    m_dayTimer.start(int(std::clamp<qint64>(toMidnight, 1000, kLongestDayCheckMs)));
}

void ForecastNews::tellBoard(SignalBoardWindow* board) const {
    if (board && m_changes)
        board->showChanges(*m_changes);
}

QString ForecastNews::statusText() const {
    if (!m_changes || !m_newestDate.isValid())
        return QString();
    return forecastAgeText(m_file, m_newestDate, appState().forecastAgeDays, QLocale()) + u' ' +
           changesSentence(*m_changes);
}

void ForecastNews::notify() const {
    if (!m_changes)
        return;
    QStringList body = changeLines(*m_changes);
    body << forecastAgeText(m_file, m_newestDate, appState().forecastAgeDays, QLocale());
    m_notifier->notify(QStringLiteral("QUORAX: ") + changesCount(*m_changes), body.join(u'\n'));
}

void ForecastNews::showBoardChosen() {
    // From outside the program: held, never dropped, until a command, notice or menu under
    // way has finished.
    if (!m_navigator.mayRunRequestNow()) {
        m_boardRetry.start();
        return;
    }
    if (m_raise)
        m_raise();
    SignalBoardWindow* board = m_navigator.signalBoard();
    if (!board || m_navigator.activeChild() != board)
        m_navigator.openSignalBoard();
}

} // namespace qrx
