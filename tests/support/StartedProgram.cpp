#include "StartedProgram.h"

#include "ModalCloser.h"
#include "core/AppState.h"
#include "market/MarketWindowFactory.h"
#include "shell/Clock.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"

#include <QCoreApplication>

StartedProgram::StartedProgram(const QString& folder, const QDate& today) {
    qrx::resetAppState();
    qrx::setTodayProvider([today] { return today; });
    m_previousEnd = qrx::setProgramEndHandler([this](int) { ended = true; });
    ModalCloser closer;
    window = std::make_unique<qrx::MainWindow>();
    window->navigator().setMarketWindowFactory(qrx::marketWindowFactory());
    started = window->load(folder);
    notices = closer.seenNames();
}

StartedProgram::~StartedProgram() {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qrx::setProgramEndHandler(m_previousEnd);
    qrx::setTodayProvider({});
    qrx::resetAppState();
}
