#pragma once

namespace qrx {

/// A child window of the main window that shows what the forecast file holds: a market
/// window, the signal board, any view made later. This is the one way a view learns of a
/// newer file: when one replaces the file in use, the shell (Navigator::followForecast)
/// calls followForecast() on each open child window that derives from this, once
/// appState() holds the new file's session and no refresh cycle runs. A view that reads
/// the forecast derives from it (beside QWidget) and needs nothing more to follow a new
/// file.
class ForecastFollower {
public:
    virtual ~ForecastFollower() = default;

    /// Takes appState()'s forecast session from now on and shows again from it what it
    /// showed, keeping what the user chose to see (the instrument, a statistic, a part of
    /// the history, a sort, a selection). Never throws.
    virtual void followForecast() = 0;
    /// The date has changed while the file stayed in use (Navigator::followNewDay): a view
    /// that says the data's age says it again from appState()'s forecastAgeDays. Never throws.
    virtual void followNewDay() {}
};

} // namespace qrx
