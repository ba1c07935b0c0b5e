#include "shell/ForecastUpdates.h"

#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "forecast/ForecastVerdict.h"
#include "marketsession/ForecastFigures.h"
#include "marketsession/ViewQueries.h"
#include "shell/Clock.h"
#include "shell/Navigator.h"
#include "shell/NoticeWindow.h"

#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

namespace qrx {

namespace {

/// How often a switch that waits for the program to be idle looks again.
constexpr int kRetryMs = 50;

QString shortDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

ForecastUpdates::ForecastUpdates(Navigator& navigator, std::function<void(const QString&)> tell,
                                 QObject* parent)
    : QObject(parent), m_navigator(navigator), m_tell(std::move(tell)) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &ForecastUpdates::takeWhenIdle);
    connect(&m_watcher, &ForecastWatcher::forecastRead, this, &ForecastUpdates::take);
    // The board's and the track records' figures are ready before the switch.
    // Given up between instruments when the program quits or a newer file supersedes it.
    m_watcher.setPreparation([](const ForecastReading& reading, std::stop_token stop) {
        try {
            computeFiguresNow(reading.session, reading.path, QLocale(), std::move(stop));
        } catch (const std::exception& error) {
            qWarning("figures of %s: %s", qPrintable(reading.path), error.what());
        }
    });
}

bool ForecastUpdates::start() {
    const auto& session = appState().session;
    if (!session)
        return false;
    try {
        if (const auto newest = newestForecastDate(*session->database()))
            m_newestInUse = *newest;
    } catch (const std::exception&) {
        // The start-up has judged this file already; the date only names it in messages.
    }
    const Database& database = *session->database();
    if (m_watcher.watch(appState().forecastFile, database.fileVersion(), database.contentHash()))
        return true;
    tell(QStringLiteral("QUORAX can't watch \"%1\" for a new file (%2); it looks at it every "
                        "%3 seconds instead.")
             .arg(appState().forecastFile, m_watcher.failure())
             .arg(ForecastWatcher::kLookEveryMs / 1000));
    return false;
}

void ForecastUpdates::take(const ForecastReading& reading) {
    m_waiting = reading;
    takeWhenIdle();
}

bool ForecastUpdates::idle() const {
    // As for any request from outside a command, and beside that no drag (its own loop, or
    // a pan or a column moved with a button held): each reads what is on show now.
    return m_navigator.mayRunRequestNow() && QGuiApplication::mouseButtons() == Qt::NoButton;
}

void ForecastUpdates::takeWhenIdle() {
    if (!m_waiting)
        return;
    if (!idle()) {
        m_retry.start();
        return;
    }
    const ForecastReading reading = std::move(*m_waiting);
    m_waiting.reset();

    if (!reading.session)
        return refuse(reading, reading.failure);
    const ForecastVerdict verdict =
        judgeForecast(reading.versionNumber, reading.newestDate, today());
    if (!verdict.age())
        return refuse(
            reading,
            QStringLiteral("The forecast file \"%1\" holds no forecast date.").arg(reading.path));
    if (!verdict.usable())
        return refuse(reading,
                      QStringLiteral("The forecast file \"%1\" is dated %2, later than today "
                                     "on this computer's clock.")
                          .arg(reading.path, shortDate(*reading.newestDate)));
    // Proven before the switch, so that no view goes blank on a file said to be shown.
    try {
        checkViewQueries(*reading.session);
    } catch (const std::exception& error) {
        return refuse(reading, QString::fromStdString(error.what()));
    }
    // Judged as at start-up, each notice waited on before the next step.
    if (verdict.otherVersion)
        NoticeWindow::showModal(Notice::NetworkNew);
    if (verdict.age() == ForecastAge::Outdated)
        NoticeWindow::showModal(Notice::NetworkUp, *verdict.ageDays);
    if (m_waiting) // a newer file came while a notice was up: it is the one to show
        return takeWhenIdle();
    switchTo(reading, *verdict.ageDays);
}

void ForecastUpdates::refuse(const ForecastReading& reading, const QString& why) {
    tell(why + QLatin1Char(' ') + stillShowing());
    emit forecastRefused(reading.path, why);
}

void ForecastUpdates::switchTo(const ForecastReading& reading, qint16 ageDays) {
    appState().session = reading.session;
    appState().forecastFile = reading.path;
    appState().forecastAgeDays = ageDays;
    m_newestInUse = *reading.newestDate;
    m_navigator.followForecast();
    tell(QStringLiteral("QUORAX shows the forecast file \"%1\" of %2.")
             .arg(reading.path, shortDate(m_newestInUse)));
    emit forecastSwitched(reading.path, m_newestInUse);
}

QString ForecastUpdates::stillShowing() const {
    return QStringLiteral("QUORAX still shows the forecast of %1 read before from \"%2\".")
        .arg(shortDate(m_newestInUse), appState().forecastFile);
}

void ForecastUpdates::tell(const QString& message) const {
    // Also for whoever runs the program from a terminal, as its other messages.
    std::fprintf(stderr, "quorax: %s\n", qPrintable(message));
    if (m_tell)
        m_tell(message);
}

} // namespace qrx
