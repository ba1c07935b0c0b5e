#pragma once

#include <QChar>
#include <QString>
#include <memory>

namespace qrx {

class DatabaseOpening;
class ForecastSession;

/// The values the whole program shares for the run. Set by the start-up and the
/// navigation, read by the market windows. UI-free.
struct AppState {
    /// The folder of the executable, ending in the platform's separator; set once at start.
    QString appFolder;
    /// The instrument chosen last by a menu command or a market window's toolbar.
    qint16 currentInstrumentId = 0;
    /// Whole days from the newest forecast date to today, set by the date check.
    qint16 forecastAgeDays = 0;
    /// The file named on the program's command line, if any (absolute).
    QString commandLineFile;
    /// The forecast file in use, resolved by the start-up and replaced when a newer file
    /// replaces it while the program runs; `session` holds it.
    QString forecastFile;
    /// The forecast file's opening, started by the program before its windows are made,
    /// so that the reading process reads while they are; the start-up takes it over.
    std::shared_ptr<DatabaseOpening> forecastOpening;
    /// The forecast file held open from the start-up on, until a newer one replaces it.
    std::shared_ptr<ForecastSession> session;
};

/// The one instance for the program.
AppState& appState();
/// Back to the values at start; for tests that run the start-up more than once.
void resetAppState();

/// A folder with exactly one separator at its end: appended unless the folder already
/// ends in one (a root folder such as "/" or "C:\").
QString appFolderFrom(const QString& folder, QChar separator);

/// The help file, in the application folder.
QString helpFilePath();

} // namespace qrx
