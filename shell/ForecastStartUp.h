#pragma once

#include "forecast/ForecastVerdict.h"

#include <QString>

namespace qrx {

class Navigator;

/// The two start-up steps on the forecast file: open it for the run, then judge its
/// date. Each notice is modal: the step resumes when the user has closed it.
class ForecastStartUp {
public:
    explicit ForecastStartUp(Navigator& navigator) : m_navigator(navigator) {}

    /// Shows the start-up window with its status bar, opens the forecast session and
    /// compares its version. Returns true when the file is open; on failure it shows the
    /// missing-file notice, ends the program and returns false.
    bool openForecastFile();

    /// Compares the newest forecast date with today. True: go on. False: the caller must
    /// end the program at once, with endStatus().
    bool checkForecastDate();

    /// Starts reading the forecast file (in the folder of the executable, else the file
    /// named on the command line, else in the user's folder), before any
    /// window is made, so that the reading process reads while the program builds its
    /// windows. What the user sees does not change: openForecastFile takes the reading
    /// over, waits for it where it would have read, and reports what went wrong there.
    static void startReadingAhead(const QString& executableFolder);

    /// Reads the statistics and advice that the start-up left for the first market window,
    /// and makes sure that the file answers the queries the views make of it
    /// (checkViewQueries). Returns true when they are read (or were already); on failure it
    /// shows the missing-file notice, ends the program and returns false, as when the file
    /// can't be opened at start-up.
    static bool readRestOfForecast();

    /// The exit status for a false checkForecastDate.
    int endStatus() const { return m_endStatus; }

private:
    void openSession();

    Navigator& m_navigator;
    ForecastVerdict m_verdict; ///< of the file opened, judged as it opens
    int m_endStatus = 0;
};

} // namespace qrx
