/*
 * Lets a start-up run unattended: a 20 ms poll answers the modal windows while the main window
 * loads, then the two file paths are printed and checked, and the result becomes the exit status.
 */
#include "app/StartUpCheck.h"

#include "core/AppState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <cstdio>

namespace qrx {

bool startUpCheckRequested() {
    return qEnvironmentVariable("QRX_STARTUP_CHECK") == QLatin1String("1");
}

NoticeDismisser::NoticeDismisser() {
    connect(&m_timer, &QTimer::timeout, this, &NoticeDismisser::poll);
    m_timer.start(20);
}

void NoticeDismisser::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // m_last stops a window that is still active at the next poll from being answered twice. Being
    // a QPointer, it turns null once that window is deleted, so a new one at the same address
    // still counts.
    if (!modal || !modal->isVisible() || modal == m_last)
        return;
    m_last = modal;
    std::fprintf(stderr, "notice: %s\n", qPrintable(modal->objectName()));
    // The notices' own OK button, as the user would press it.
    for (const char* name : {"SSCommand1", "Command1", "Command3D1"}) {
        if (auto* button = modal->findChild<QAbstractButton*>(QLatin1String(name))) {
            button->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

int reportStartUpFiles() {
    const QString forecastFile = appState().forecastFile;
    const QString helpFile = helpFilePath();
    std::printf("forecast file: %s\nhelp file: %s\n", qPrintable(forecastFile),
                qPrintable(helpFile));
    std::fflush(stdout);
    int status = 0;
    for (const QString& file : {forecastFile, helpFile}) {
        // A directory or an empty path counts as missing too.
        if (!QFileInfo(file).isFile()) {
            std::fprintf(stderr, "quorax: %s is missing\n", qPrintable(file));
            status = 1;
        }
    }
    return status;
}

} // namespace qrx
