/*
 * Builds the start-up window's panel with its picture, logo, captions and a hidden status bar, all
 * placed from twips constants. The constructor gives the panel a provisional size and leaves the
 * credit line empty; load() later maximises the sub-window, fixes the panel's height and fills in
 * the credit. After that, resizeEvent keeps the panel as wide as the window. drawPicturesAhead
 * works out the same picture sizes without a StartUpWindow, so that drawing can begin before one
 * exists.
 */
#include "shell/StartUpWindow.h"

#include "shell/WebAddress.h"
#include "shell/WindowColours.h"
#include "widgets/LegacyFonts.h"
#include "widgets/Pictures.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <array>

namespace qrx {

namespace {
const QColor kPanelBackground(0, 0, 80);
const QColor kCaptionColor(0, 255, 255);
constexpr double kPanelShareOfMain = 0.79;

constexpr int kPictureBoxWidth = 1;

// Designed places, in twips: left, top, width, height.
constexpr std::array<int, 4> kPicturePlace{600, 1680, 6855, 3975};
constexpr std::array<int, 4> kLogoPlace{7560, 3480, 3855, 855};

QRect designedRect(const QWidget* widget, const std::array<int, 4>& place) {
    return twipsRect(widget, place[0], place[1], place[2], place[3]);
}

/// The large picture fills its label inside a one-pixel box, in device pixels, so that it
/// is drawn at the size it is shown and never scaled.
QSize pictureSize(const QWidget* widget, const QRect& labelRect) {
    // The box takes one pixel on both sides of each dimension. A label of 457 by 265 leaves 455 by
    // 263, which at a device pixel ratio of 2 asks for a picture of 910 by 526.
    const int box = 2 * kPictureBoxWidth;
    return (labelRect.size() - QSize(box, box)) * widget->devicePixelRatioF();
}

} // namespace

StartUpWindow::StartUpWindow(QWidget* mainWindow, QWidget* parent)
    : QWidget(parent), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("Main1"));
    setWindowTitle(QString());

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("SSPanel1"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    applyBackground(m_panel, kPanelBackground);
    // A provisional height: load() replaces it with a share of the main window's height.
    m_panel->setGeometry(0, 0, width(), twipsY(this, 6495));

    auto* image = new QLabel(m_panel);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFrameStyle(QFrame::Box | QFrame::Plain);
    image->setLineWidth(kPictureBoxWidth);
    image->setScaledContents(true);
    image->setGeometry(designedRect(this, kPicturePlace));
    QPixmap picture = pictures::startUpPicture(pictureSize(image, image->geometry()));
    // Tells Qt that the pixels are device pixels: at ratio 2, a picture 910 pixels wide then
    // counts as 455 and just fills the label's box.
    picture.setDevicePixelRatio(image->devicePixelRatioF());
    image->setPixmap(picture);
    image->setAccessibleName(QStringLiteral("QUORAX neural network picture"));

    buildStatusBar();

    auto* logo = new QLabel(m_panel);
    logo->setObjectName(QStringLiteral("Picture1"));
    logo->setGeometry(designedRect(this, kLogoPlace));
    logo->setPixmap(pictures::logoPicture(logo->size()));
    logo->setAccessibleName(QStringLiteral("QUORAX"));

    // Kept as a member because load() sets its text later and must then size it again.
    m_credit = addCaption("Label1", 9120, 4680, QString());
    addCaption("Label2", 8535, 4920, QStringLiteral("Artificial Neural Network"));
    addCaption("Label3", 8265, 5160, QStringLiteral("Financial Forecasting Systems  "));

    auto* web = new QLabel(QLatin1String(kProductWebAddress), m_panel);
    web->setObjectName(QStringLiteral("SSPanel2"));
    web->setFrameStyle(QFrame::Panel | QFrame::Raised);
    web->setAlignment(Qt::AlignCenter);
    applyLegacyFont(web, QLatin1String(kSansSerif), 8.25, false, Qt::black);
    applyBackground(web, kLightGrey);
    web->setGeometry(twipsRect(this, 8280, 5400, 2415, 285));
    widenToFit(web);
}

std::unique_ptr<PicturesAhead> StartUpWindow::drawPicturesAhead() {
    // Never shown; it only gives the twips conversion and the pixel ratio a widget to read. The
    // same constants and helpers as in the constructor keep the sizes equal to those it asks for.
    const QWidget probe; // on the primary screen, as the windows will be
    return std::make_unique<PicturesAhead>(pictureSize(&probe, designedRect(&probe, kPicturePlace)),
                                           designedRect(&probe, kLogoPlace).size());
}

QString StartUpWindow::creditLine() {
    return QStringLiteral("Example build - every name is fictional");
}

void StartUpWindow::buildStatusBar() {
    m_statusBar = new QStatusBar(m_panel);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    applyLegacyFont(m_statusBar, QLatin1String(kSansSerif), 8.25, false, Qt::black);
    applyBackground(m_statusBar, kLightGrey);
    // Read once, so that the date and time panels show the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    auto addPanel = [this](const char* name, const QString& text, bool permanent) {
        auto* panel = new QLabel(text, m_statusBar);
        panel->setObjectName(QLatin1String(name));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Permanent panels stand at the right at their own width; the message panel's stretch of 1
        // takes the rest.
        if (permanent)
            m_statusBar->addPermanentWidget(panel);
        else
            m_statusBar->addWidget(panel, 1);
    };
    addPanel("StatusBar1Panel1", QStringLiteral("Initializing QUORAX please wait ..."), false);
    addPanel("StatusBar1Panel2", locale.toString(now.date(), QLocale::ShortFormat), true);
    addPanel("StatusBar1Panel3", locale.toString(now.time(), QLocale::ShortFormat), true);
    m_statusBar->setGeometry(twipsRect(this, 600, 5760, 6855, 375));
    // An explicit hide keeps the bar from appearing together with its parent; a caller has to show
    // it through statusBar().
    m_statusBar->hide();
}

QLabel* StartUpWindow::addCaption(const char* name, int left, int top, const QString& text) {
    auto* label = new QLabel(text, m_panel);
    label->setObjectName(QLatin1String(name));
    applyLegacyFont(label, QLatin1String(kSmallFonts), 6.75, true, kCaptionColor);
    // Lets the panel's dark background show through behind the caption's letters.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignCenter);
    label->move(twipsPoint(this, left, top));
    // Needs the text and font set above. The position stays the top left corner, so a longer text
    // grows to the right.
    label->adjustSize();
    return label;
}

void StartUpWindow::load() {
    // Without a sub-window as parent the cast gives null and maximising is skipped.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMaximized();
    // The frame geometry counts the main window's title bar and borders too. With no main window,
    // this window's own height is used.
    const int mainHeight = m_mainWindow ? m_mainWindow->frameGeometry().height() : height();
    // The cast drops the fraction: a height of 768 gives 606.72 and so 606 pixels.
    m_panel->setFixedHeight(
        static_cast<int>(static_cast<float>(mainHeight) * static_cast<float>(kPanelShareOfMain)));
    m_credit->setText(creditLine());
    m_credit->adjustSize();
}

void StartUpWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the width follows the window; the height that load() fixed stays.
    m_panel->setFixedWidth(width());
}

} // namespace qrx
