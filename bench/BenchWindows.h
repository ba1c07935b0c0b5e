#pragma once

// Set-up shared by the benchmarks that time market windows: the forecast session on a
// file and one shown window of each kind.

#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "forecast/ForecastSession.h"
#include "market/MarketWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <map>
#include <memory>

namespace qrx {

/// Opens the session on the file, as the start-up does, with AppFolder its folder; the
/// market windows shown afterwards read it.
inline void openBenchSession(const QString& file) {
    appState().appFolder = QFileInfo(file).absolutePath() + u'/';
    appState().forecastFile = file;
    appState().session = ForecastSession::open(file);
}

/// The four market windows, shown at a fixed size and painted once.
inline std::map<MarketKind, std::unique_ptr<MarketWindow>> showAllMarketWindows() {
    std::map<MarketKind, std::unique_ptr<MarketWindow>> windows;
    for (MarketKind kind :
         {MarketKind::Cur, MarketKind::Indx, MarketKind::Nyse1, MarketKind::Nasdaq1}) {
        auto window = std::make_unique<MarketWindow>(kind);
        window->resize(1280, 900);
        window->show();
        windows[kind] = std::move(window);
    }
    QApplication::processEvents();
    return windows;
}

} // namespace qrx
