/*
 * Shows four fixed instruction panels and an OK button in a window meant to sit inside an MDI
 * sub-window. The constructor builds everything; load() then places the enclosing sub-window, so
 * it must run after the window has been put there. OK, Enter and Escape share closeThroughOk(),
 * which closes the sub-window and through it this window. closeEvent() therefore emits closed()
 * first, and okPressed() follows only if the window still exists.
 */
#include "shell/DownLoadWindow.h"

#include "shell/WebAddress.h"
#include "shell/WindowColours.h"
#include "widgets/LegacyFonts.h"
#include "widgets/MousePointer.h"
#include "widgets/ScreenPlacement.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace qrx {

namespace {
struct Step {
    int top;
    int height;
};
// Twips inside the frame. Rows stand 105 apart (1080 + 375 = 1455, next top 1560); the tall last
// one holds the wrapped text and ends at 3735, within the frame's 3975.
constexpr Step kSteps[4] = {{1080, 375}, {1560, 375}, {2040, 375}, {2520, 1215}};
} // namespace

DownLoadWindow::DownLoadWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DownLoad"));
    setWindowTitle(QStringLiteral("Down Load from QUORAX Website"));
    setFixedSize(twipsSize(this, 6135, 4755));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("SSFrame1"));
    frame->setGeometry(twipsRect(this, 240, 240, 5655, 3975));

    auto* headline = new QLabel(QStringLiteral("4 Easy Steps for Connection to Download."), frame);
    headline->setObjectName(QStringLiteral("SSPanel1"));
    headline->setAlignment(Qt::AlignCenter);
    headline->setFrameStyle(QFrame::Panel | QFrame::Raised);
    applyLegacyFont(headline, QLatin1String(kSansSerif), 9.75, true, kRed);
    applyBackground(headline, kLightGrey);
    headline->setGeometry(twipsRect(this, 240, 600, 5175, 375));

    for (int element = 0; element < 4; ++element) {
        auto* step = new QLabel(stepText(element), frame);
        step->setObjectName(QStringLiteral("SSPanel2(%1)").arg(element));
        step->setTextFormat(Qt::PlainText);
        step->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Only the fourth text is long enough to need several lines; the others have a one-line
        // row.
        step->setWordWrap(element == 3);
        step->setIndent(4);
        step->setFrameStyle(QFrame::Panel | QFrame::Raised);
        applyLegacyFont(step, QLatin1String(kSansSerif), 8.25, true, kBlue);
        applyBackground(step, kLightGrey);
        step->setGeometry(twipsRect(this, 240, kSteps[element].top, 5175, kSteps[element].height));
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setFont(legacyFont(QLatin1String(kSansSerif), 8.25, false));
    ok->setGeometry(twipsRect(this, 2640, 4320, 975, 375));
    connect(ok, &QPushButton::clicked, this, &DownLoadWindow::closeThroughOk);
    // The window's focus goes to its one button, so its keys reach the window.
    setFocusProxy(ok);
    growToFitTexts(this);
}

// Elements run from 0 to 3, one below the number printed in the text; any other value gives an
// empty string.
QString DownLoadWindow::stepText(int element) {
    switch (element) {
    case 0:
        return QStringLiteral("1. Open Your Internet Connection And Use Your Browser. ");
    case 1:
        return QStringLiteral("2. Connect to ") + QLatin1String(kDownloadSiteAddress);
    case 2:
        return QStringLiteral("3. Go to the Download Area 'Download QRX.NTW'.");
    case 3:
        return QStringLiteral(
            "4. Download the newest File named ' QRXmmddyy.ZIP ' where mmddyy is the date for "
            "the file. After download to your computer, unzip the file and copy it to the "
            "directory where you have installed QUORAX. You are now ready to run QUORAX with "
            "the updated Networks and data.");
    default:
        return {};
    }
}

void DownLoadWindow::load() {
    // Whatever the parent is, it gets moved, so calling this while the window sits directly in
    // some other widget would move that widget. Without a parent the window moves itself.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    frame->move(downloadPlace(screenSize(), frame->size()));
    setMousePointer(Pointer::Default);
}

void DownLoadWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

void DownLoadWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // Return is the main key and Enter the keypad's; both arrive here because a push button
    // outside a dialog does not take them as a click.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        closeThroughOk();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DownLoadWindow::closeThroughOk() {
    // Closing runs the slots of closed(), which may delete this window, so the guarded pointer is
    // checked before the second signal.
    QPointer<DownLoadWindow> self(this);
    closeChildWindow(this);
    if (self)
        emit self->okPressed();
}

void closeChildWindow(QWidget* window) {
    // The cast gives null for no parent as well as for a parent of another type, and the window is
    // then closed directly.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

} // namespace qrx
