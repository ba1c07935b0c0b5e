#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace qrx {
class ForecastSession;
class MainWindow;
class MarketWindow;
} // namespace qrx

/// The main window as the start-up leaves it on a forecast session read from a file in
/// `folder`: the program's shared state reset and pointed at them, real market windows
/// behind the navigation, the start-up window `Main1` shown.
std::unique_ptr<qrx::MainWindow>
mainWindowAfterStartUp(const QString& folder, std::shared_ptr<qrx::ForecastSession> session);

/// What a test program on the main window over one forecast file holds: the file, written
/// once into a folder of the program's own and read once, and the main window that the
/// start-up leaves on it, made anew for each test.
struct MainWindowOnOneFile {
    QTemporaryDir folder;
    std::shared_ptr<qrx::ForecastSession> session;
    std::unique_ptr<qrx::MainWindow> window;

    /// Where the test writes the file, before readFile.
    QString filePath() const;
    /// Reads the file at filePath() (from initTestCase).
    void readFile();
    /// The main window anew, as the start-up leaves it (from init).
    void startWindow();
    /// Closes the window, and deletes what it left to be deleted (from cleanup).
    void closeWindow();
};

/// The view buttons (2, 4, 6, 8, 10, 12) and EXIT Program (14) that are disabled, each
/// index as text.
QStringList disabledViewButtons(const qrx::MainWindow& window);
/// The object name of the active child window, or "" when none is open.
QString activeChildName(const qrx::MainWindow& window);
/// The active child window when it is a market window, else nullptr.
qrx::MarketWindow* activeMarketWindow(const qrx::MainWindow& window);
