#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace qrx {

/// A check of an installed copy of the program, run by its install test and open to
/// whoever installs it: with QRX_STARTUP_CHECK=1 in the environment the program starts as
/// usual, closes each notice as soon as it opens (naming it on standard error, as
/// "notice: <name>"), and once started prints the forecast file and the help file it
/// uses, then ends instead of waiting for the user. The check is asked for through the
/// environment, so that the command line stays the user's (a forecast file to read).
bool startUpCheckRequested();

/// Closes each modal window the start-up opens and waits on, as if the user had pressed
/// its OK button. It polls from a timer, which keeps running inside the notice's own
/// event loop.
class NoticeDismisser : public QObject {
public:
    NoticeDismisser();

private:
    void poll();

    QTimer m_timer;
    QPointer<QWidget> m_last;
};

/// Prints "forecast file: <path>" and "help file: <path>" on standard output. Returns the
/// exit status: 0 when both files exist, else 1 with a message on standard error.
int reportStartUpFiles();

} // namespace qrx
