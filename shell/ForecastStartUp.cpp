#include "shell/ForecastStartUp.h"

#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "forecast/IsolatedReader.h"
#include "marketsession/ViewQueries.h"
#include "shell/Clock.h"
#include "shell/Navigator.h"
#include "shell/NoticeWindow.h"
#include "shell/ProgramEnd.h"
#include "shell/StartUpWindow.h"
#include "widgets/MousePointer.h"
#include "widgets/PendingEvents.h"

#include <QDir>
#include <QPointer>
#include <QStatusBar>
#include <cstdio>
#include <exception>

namespace qrx {

namespace {

/// The forecast file of the run, first looked for in the program's folder.
QString forecastFileOfRun(const QString& appFolder) {
    return findForecastFile(
        ForecastPlaces{appFolder, appState().commandLineFile, userForecastFolder()});
}

void tellOnStandardError(const QString& message) {
    std::fprintf(stderr, "quorax: %s\n", qPrintable(message));
}

/// Tells the user why the forecast file can't be used and ends the program: the reading
/// program's own failure in its words, any fault of the file with the missing-file notice.
/// Either way the reason goes to standard error.
void endForUnreadableForecast(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ReaderFailure& readerFailure) {
        tellOnStandardError(readerFailure.message());
        NoticeWindow::showReaderFailure(readerFailure.message());
        endProgramNow(kReaderFailureStatus);
        return;
    } catch (const std::exception& error) {
        tellOnStandardError(QString::fromStdString(error.what()));
    } catch (...) {
        tellOnStandardError(QStringLiteral("the forecast file could not be opened"));
    }
    NoticeWindow::showModal(Notice::Network);
    endProgramNow(kMissingFileStatus);
}

/// The newest forecast date of the session; nothing, with the reason on standard error,
/// when it can't be read (the date check then finds no date to judge).
std::optional<QDate> newestDateOf(const ForecastSession& session) {
    try {
        return newestForecastDate(*session.database());
    } catch (const std::exception& error) {
        tellOnStandardError(QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

} // namespace

bool ForecastStartUp::openForecastFile() {
    QPointer<StartUpWindow> startUp = m_navigator.showStartUpWindow();
    startUp->statusBar()->show();
    prepareBusyPointer();
    runPendingEventsOnce();
    setMousePointer(Pointer::Busy);
    try {
        openSession();
    } catch (...) {
        // Whatever failed in the file (none, not a Jet file, a table or the index missing,
        // no version row), the user is told the same and the program can't go on.
        endForUnreadableForecast(std::current_exception());
        return false;
    }
    if (startUp)
        startUp->statusBar()->hide();
    setMousePointer(Pointer::Default);
    return true;
}

void ForecastStartUp::openSession() {
    // Every market window reads this file's snapshot, the one whose version and date the
    // start-up checks, until a newer file replaces it (ForecastUpdates).
    appState().forecastFile = forecastFileOfRun(appState().appFolder);
    // Taken over when it reads that same file; a reading started on another is dropped.
    const std::shared_ptr<DatabaseOpening> ahead = std::move(appState().forecastOpening);
    const auto session = ahead && ahead->path() == appState().forecastFile
                             ? ForecastSession::open(*ahead)
                             : ForecastSession::open(appState().forecastFile);
    const Value versionNumber = session->readVersionNumber();
    appState().session = session;
    // The rest of the file in the background, so that the first market window opens as
    // fast as any later one; a window that opens before it is read waits for it.
    session->startReadingRest();
    m_verdict = judgeForecast(versionNumber, newestDateOf(*session), today());
    if (m_verdict.otherVersion) {
        // The hourglass stays while this notice is up.
        NoticeWindow::showModal(Notice::NetworkNew);
    }
}

void ForecastStartUp::startReadingAhead(const QString& executableFolder) {
    const QString appFolder =
        appFolderFrom(QDir::toNativeSeparators(executableFolder), QDir::separator());
    appState().forecastOpening = ForecastSession::startOpening(forecastFileOfRun(appFolder));
}

bool ForecastStartUp::readRestOfForecast() {
    const auto& session = appState().session;
    if (!session)
        return true; // nothing open to read from: the market window reports that itself
    try {
        const bool firstReading = !session->database()->allTablesRead();
        session->readAll();
        // Found now rather than as a view that can't fill itself (a column missing, say).
        if (firstReading)
            checkViewQueries(*session);
    } catch (...) {
        endForUnreadableForecast(std::current_exception());
        return false;
    }
    return true;
}

bool ForecastStartUp::checkForecastDate() {
    const std::optional<ForecastAge> age = m_verdict.age();
    if (!age) {
        // No newest date to judge (an empty table, only Null dates, a value that is no
        // date) or an age beyond any sense: as unusable as a file that can't be opened.
        NoticeWindow::showModal(Notice::Network);
        m_endStatus = kMissingFileStatus;
        return false;
    }
    appState().forecastAgeDays = *m_verdict.ageDays;
    switch (*age) {
    case ForecastAge::Current:
        return true;
    case ForecastAge::Outdated:
        NoticeWindow::showModal(Notice::NetworkUp, *m_verdict.ageDays);
        return true;
    case ForecastAge::FutureDated:
        NoticeWindow::showModal(Notice::NetworkNo);
        m_endStatus = kIncorrectClockStatus;
        return false;
    }
    return true;
}

} // namespace qrx
