/*
 * Keeps a test from hanging in a modal window: a timer calls poll, which records the window, lets
 * the test inspect it and then dismisses it.
 */
#include "ModalCloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>

ModalCloser::ModalCloser(std::function<void(QWidget*)> inspect, QObject* parent)
    : QObject(parent), m_inspect(std::move(inspect)) {
    connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
    m_timer.start(10);
}

ModalCloser::~ModalCloser() {
    m_timer.stop();
}

QStringList ModalCloser::seenNames() const {
    QStringList names;
    for (const Seen& s : m_seen)
        names << s.objectName;
    return names;
}

void ModalCloser::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // m_last keeps a window that is still closing from being recorded and clicked twice.
    if (!modal || !modal->isVisible() || modal == m_last)
        return;
    m_last = modal;
    Seen seen;
    seen.objectName = modal->objectName();
    seen.title = modal->windowTitle();
    for (QLabel* label : modal->findChildren<QLabel*>()) {
        seen.labelTexts << label->text();
        // Labels sharing an object name overwrite each other here; labelTexts keeps them all.
        seen.labelsByName.insert(label->objectName(), label->text());
    }
    // Stored before inspect runs, so the callback already finds this window in seen().
    m_seen.push_back(seen);
    if (m_inspect)
        m_inspect(modal);
    // The notices' own OK button first, as the user would press it.
    for (const char* name : {"SSCommand1", "Command1", "Command3D1"}) {
        if (auto* button = modal->findChild<QAbstractButton*>(QLatin1String(name))) {
            button->click();
            return;
        }
    }
    // With none of the named buttons present, a dialog ends as cancelled.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}
