#pragma once

#include "shell/NoticeContent.h"

#include <QDialog>

namespace qrx {

/// One of the four start-up notices, built from its content: a frame "Information" with
/// one panel per text line and the button `SSCommand1` "OK". A top-level dialog, not a
/// child of the main window.
class NoticeWindow : public QDialog {
    Q_OBJECT
public:
    explicit NoticeWindow(const NoticeContent& content, QWidget* parent = nullptr);

    /// Creates the notice, runs its load step and shows it modally; returns when the user
    /// has closed it.
    static void showModal(Notice notice, qint16 ageDays = 0);

    /// The notice for a reading program that failed, not the forecast file: the message
    /// in plain words (it names the program or the limit that stopped it), an OK button.
    /// Modal; restores the normal mouse pointer as the other notices do.
    static void showReaderFailure(const QString& message);

    /// The load step: centres the notice on the screen (or puts it at its designed place)
    /// and restores the normal mouse pointer, as the notice's content asks.
    void load();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    NoticeContent m_content;
};

} // namespace qrx
