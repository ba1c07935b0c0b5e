#include "shell/ForecastStartUp.h"

#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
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

namespace qrx {

bool ForecastStartUp::openForecastFile() {
    QPointer<StartUpWindow> startUp = m_navigator.showStartUpWindow();
    startUp->statusBar()->show();
    prepareBusyPointer();
    runPendingEventsOnce();
    setMousePointer(Pointer::Busy);
    try {
        openSession();
    } catch (...) {
        // Whatever failed (no file, not a Jet file, a table or the index missing, no
        // version row), the user is told the same and the program can't go on.
        NoticeWindow::showModal(Notice::Network);
        endProgramNow(kMissingFileStatus);
        return false;
    }
    if (startUp)
        startUp->statusBar()->hide();
    setMousePointer(Pointer::Default);
    return true;
}

void ForecastStartUp::openSession() {
    // Resolved once for the run: every market window reads this file's snapshot, the one
    // whose version and date the start-up checks.
    appState().forecastFile = findForecastFile(appState().appFolder);
    // Taken over when it reads that same file; a reading started on another is dropped.
    const std::shared_ptr<DatabaseOpening> ahead = std::move(appState().forecastOpening);
    const auto session = ahead && ahead->path() == appState().forecastFile
                             ? ForecastSession::open(*ahead)
                             : ForecastSession::open(appState().forecastFile);
    const Value versionNumber = session->readVersionNumber();
    appState().session = session;
    if (namesOtherVersion(versionNumber)) {
        // The hourglass stays while this notice is up.
        NoticeWindow::showModal(Notice::NetworkNew);
    }
}

void ForecastStartUp::startReadingAhead(const QString& executableFolder) {
    const QString appFolder =
        appFolderFrom(QDir::toNativeSeparators(executableFolder), QDir::separator());
    appState().forecastOpening = ForecastSession::startOpening(findForecastFile(appFolder));
}

bool ForecastStartUp::readRestOfForecast() {
    const auto& session = appState().session;
    if (!session)
        return true; // nothing open to read from: the market window reports that itself
    try {
        session->readAll();
    } catch (...) {
        NoticeWindow::showModal(Notice::Network);
        endProgramNow(kMissingFileStatus);
        return false;
    }
    return true;
}

bool ForecastStartUp::checkForecastDate() {
    std::optional<qint16> age;
    try {
        const auto& session = appState().session;
        if (!session)
            throw DbError(QStringLiteral("The forecast file is not open."));
        if (const auto newest = newestForecastDate(*session->database()))
            age = forecastAgeDays(*newest, today());
    } catch (...) {
    }
    if (!age) {
        // No newest date to judge (an empty table, only Null dates, a value that is no
        // date) or an age beyond any sense: as unusable as a file that can't be opened.
        NoticeWindow::showModal(Notice::Network);
        m_endStatus = kMissingFileStatus;
        return false;
    }
    appState().forecastAgeDays = *age;
    switch (judgeForecastAge(*age)) {
    case ForecastAge::Current:
        return true;
    case ForecastAge::Outdated:
        NoticeWindow::showModal(Notice::NetworkUp, *age);
        return true;
    case ForecastAge::FutureDated:
        NoticeWindow::showModal(Notice::NetworkNo);
        m_endStatus = kIncorrectClockStatus;
        return false;
    }
    return true;
}

} // namespace qrx
