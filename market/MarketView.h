#pragma once

#include "core/InstrumentCatalogue.h"
#include "marketsession/RefreshCycle.h"

#include <functional>

class QWidget;

namespace qrx {

/// What the main window's navigation needs of a market window (`Cur`, `Indx`, `Nyse1`,
/// `Nasdaq1`).
///
/// How a market window plugs in:
///  - Derive the window's widget from QWidget and from MarketView, and give it the
///    object name marketObjectName(kind).
///  - Register a MarketWindowFactory with Navigator::setMarketWindowFactory (app/main.cpp
///    does this). The factory creates a new, parentless widget for the kind; the shell
///    puts it into a new sub-window of `MAIN`'s child area (deleted when it closes), shows
///    it and makes it the active child. Nothing is reused: every show loads afresh.
///  - The widget's load steps go in its constructor or first showEvent; it maximises its
///    sub-window itself (parentWidget() is the QMdiSubWindow once shown).
///  - Its unload goes in closeEvent(): the shell closes the sub-window, which closes the
///    widget first. The event must be accepted.
///  - The shell calls activateView() every time the sub-window becomes the active child.
///  - The four refresh routines (RefreshCycleSteps) may throw (DbError or anything
///    derived from std::exception); the navigation runs them with runRefreshCycle and
///    passes over a failing routine.
///  - A window that reads the forecast derives from ForecastFollower too, which is how it
///    learns of a newer file.
class MarketView : public RefreshCycleSteps {
public:
    /// Activation: blanks the chart and sets the normal mouse pointer.
    virtual void activateView() = 0;
};

/// Creates the market window of a kind (a QWidget that is also a MarketView), or returns
/// nullptr or throws when it can't.
using MarketWindowFactory = std::function<QWidget*(MarketKind kind)>;

} // namespace qrx
