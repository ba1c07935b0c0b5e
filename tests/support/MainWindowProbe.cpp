#include "MainWindowProbe.h"

#include "core/AppState.h"
#include "forecast/ForecastSession.h"
#include "market/MarketWindow.h"
#include "market/MarketWindowFactory.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"

#include <QCoreApplication>

std::unique_ptr<qrx::MainWindow>
mainWindowAfterStartUp(const QString& folder, std::shared_ptr<qrx::ForecastSession> session) {
    qrx::resetAppState();
    qrx::appState().appFolder = folder + u'/';
    qrx::appState().session = std::move(session);
    auto window = std::make_unique<qrx::MainWindow>();
    window->navigator().setMarketWindowFactory(qrx::marketWindowFactory());
    window->navigator().showStartUpWindow();
    return window;
}

QString MainWindowOnOneFile::filePath() const {
    return folder.filePath(QStringLiteral("QRX.ntw"));
}

void MainWindowOnOneFile::readFile() {
    session = qrx::ForecastSession::open(filePath());
}

void MainWindowOnOneFile::startWindow() {
    window = mainWindowAfterStartUp(folder.path(), session);
}

void MainWindowOnOneFile::closeWindow() {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList disabledViewButtons(const qrx::MainWindow& window) {
    QStringList disabled;
    // Stated here rather than read from the toolbar, so that a toolbar that lost one
    // fails; EXIT Program (14) is never disabled.
    for (int b : {2, 4, 6, 8, 10, 12, 14})
        if (!window.toolbar()->isButtonEnabled(b))
            disabled << QString::number(b);
    return disabled;
}

QString activeChildName(const qrx::MainWindow& window) {
    QWidget* child = window.navigator().activeChild();
    return child ? child->objectName() : QString();
}

qrx::MarketWindow* activeMarketWindow(const qrx::MainWindow& window) {
    return qobject_cast<qrx::MarketWindow*>(window.navigator().activeChild());
}
