#pragma once

// Set-up shared by the benchmarks that time market windows: the forecast session on a
// file and one shown window of each kind.

#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "forecast/ForecastSession.h"
#include "market/MarketWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace qrx {

/// The arguments of the market window benchmarks: FILE [--repeat N].
struct BenchArguments {
    QString file;
    int repeat = 5;
};

/// The arguments, or nothing after printing the usage of `command`.
inline std::optional<BenchArguments> benchArguments(int argc, char* argv[], const char* command) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: %s FILE [--repeat N]\n", command);
        return std::nullopt;
    }
    BenchArguments arguments{QString::fromLocal8Bit(argv[1])};
    if (argc >= 4 && std::strcmp(argv[2], "--repeat") == 0)
        arguments.repeat = std::max(1, std::atoi(argv[3]));
    return arguments;
}

/// Opens the session on the file, as the start-up does, with AppFolder its folder; the
/// market windows shown afterwards read it.
inline void openBenchSession(const QString& file) {
    appState().appFolder = QFileInfo(file).absolutePath() + u'/';
    appState().forecastFile = file;
    appState().session = ForecastSession::open(file);
    appState().session->startReadingRest(); // as the start-up does
}

/// The four market windows, shown at a fixed size and painted once.
inline std::map<MarketKind, std::unique_ptr<MarketWindow>> showAllMarketWindows() {
    std::map<MarketKind, std::unique_ptr<MarketWindow>> windows;
    for (MarketKind kind : kMarketWindows) {
        auto window = std::make_unique<MarketWindow>(kind);
        window->resize(1280, 900);
        window->show();
        windows[kind] = std::move(window);
    }
    QApplication::processEvents();
    return windows;
}

} // namespace qrx
