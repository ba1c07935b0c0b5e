/*
 * Builds a notice dialog from a NoticeContent and runs it modally. The constructor converts the
 * twips places and lays out frame, panels and button; load() then places the window and resets the
 * pointer; exec() blocks until the user ends it. showModal runs these steps in that order on a
 * local window. showReaderFailure takes a separate path through a message box and uses no
 * NoticeContent.
 */
#include "shell/NoticeWindow.h"

#include "shell/WindowColours.h"
#include "widgets/LegacyFonts.h"
#include "widgets/MousePointer.h"
#include "widgets/ScreenPlacement.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace qrx {

namespace {
Qt::WindowFlags noticeFlags(bool controlBox) {
    // CustomizeWindowHint turns off the default title-bar hints, so the title has to be asked for
    // here and a close box comes only from the branch below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}
} // namespace

NoticeWindow::NoticeWindow(const NoticeContent& content, QWidget* parent)
    : QDialog(parent, noticeFlags(content.controlBox)), m_content(content) {
    setObjectName(content.objectName);
    setWindowTitle(content.caption);
    setModal(true);
    setFixedSize(twipsSize(this, content.width, content.height));

    auto* frame = new QGroupBox(QStringLiteral("Information"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    applyLegacyFont(frame, QLatin1String(kSansSerif), 12, false, kBlue);
    frame->setGeometry(twipsRect(this, kNoticeFrameLeft, content.frameTop, kNoticeFrameWidth,
                                 content.frameHeight));

    for (const NoticePanel& panel : content.panels) {
        auto* label = new QLabel(panel.text, frame);
        label->setObjectName(panel.objectName);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        // A panel of 255 twips keeps its text on one line; from 256 up the text may wrap.
        label->setWordWrap(panel.height > 255);
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        applyLegacyFont(label, QLatin1String(kSansSerif),
                        panel.headline ? content.headlinePointSize : 8.25, true,
                        panel.headline ? kRed : kBlue);
        applyBackground(label, kLightGrey);
        // The label's parent is the frame, so Qt counts this rectangle from the frame's corner
        // although the window is passed for the conversion.
        label->setGeometry(
            twipsRect(this, kNoticePanelLeft, panel.top, kNoticePanelWidth, panel.height));
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("SSCommand1"));
    ok->setFont(legacyFont(QLatin1String(kSansSerif), 8.25, false));
    ok->setDefault(true);
    ok->setGeometry(twipsRect(this, kNoticeButtonLeft, content.buttonTop, kNoticeButtonWidth,
                              kNoticeButtonHeight));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, once the texts, fonts and places it works on are set.
    growToFitTexts(this);
}

void NoticeWindow::showModal(Notice notice, qint16 ageDays) {
    NoticeWindow window(noticeContent(notice, ageDays));
    window.load();
    window.exec();
}

void NoticeWindow::showReaderFailure(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("QUORAX"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ReaderFailure"));
    box.setTextFormat(Qt::PlainText);
    // The box has not been laid out yet, so its size hint stands in for its size.
    box.move(centredOnScreen(box.sizeHint()));
    // Must precede exec(), which does not return until the box is closed.
    setMousePointer(Pointer::Default);
    box.exec();
}

void NoticeWindow::load() {
    // Centring reads size(), so the constructor must have settled the window's size first.
    if (m_content.centred)
        move(centredOnScreen(size()));
    else
        move(twipsPoint(this, m_content.designPosition.x(), m_content.designPosition.y()));
    if (m_content.setsDefaultPointer)
        setMousePointer(Pointer::Default);
}

void NoticeWindow::keyPressEvent(QKeyEvent* event) {
    // Escape ends a notice as its OK button does (Enter presses the default OK button).
    if (event->key() == Qt::Key_Escape) {
        // QDialog itself would reject on Escape; accepting gives the same result code as OK.
        event->accept();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qrx
