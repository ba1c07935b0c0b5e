#include "shell/MainToolbar.h"

#include "widgets/LegacyFonts.h"
#include "widgets/Pictures.h"
#include "widgets/Twips.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QToolButton>
#include <stdexcept>

namespace qrx {

namespace {

struct ButtonText {
    int index;
    const char* caption;
    const char* toolTip; ///< nullptr: the button shows no tooltip
    int picture;
    const char* shortcut; ///< in QKeySequence's portable text
};

// The tooltips keep their double and trailing blanks. A view button's shortcut is Ctrl+Shift
// and the access key of the menu of the same view; help and exit take the desktop's keys.
constexpr std::array<ButtonText, 9> kButtons{{
    {2, "Down Load", "Down Load Information", 3, "Ctrl+Shift+D"},
    {4, "Currency Networks", "US$-DM US$-JPY GBP-US$  NZD-US$ US$-CHF AUD-US$  ", 1,
     "Ctrl+Shift+C"},
    {6, "Index Networks", "S&P500  DAX  FTSE100  NZ40  AEX  ALLORD.", 1, "Ctrl+Shift+I"},
    {8, "Stocks  NYSE", "KO - MO - GE - IBM - XON - WMT", 1, "Ctrl+Shift+N"},
    {10, "Stocks Nasdaq", "ORCL - COMS - CSCO - WCOM - INTC - MSFT", 1, "Ctrl+Shift+A"},
    {12, "Help Files", nullptr, 4, "F1"},
    {14, "EXIT Program", "Exit Program", 5, "Ctrl+Q"},
    {16, "Signal Board", "Signal Board (Ctrl+B)", 2, "Ctrl+B"},
    {18, "Track Record", "Track Record of the instrument chosen last (Ctrl+T)", 2, "Ctrl+T"},
}};

// A twip is 1/1440 inch, so 870 twips are 58 pixels at 96 dpi.
constexpr int kToolbarHeightTwips = 870;

/// Swallows tooltip requests: a button without a tooltip of its own would otherwise
/// show its caption as one.
class NoToolTip : public QObject {
public:
    using QObject::QObject;
    // Returning true ends the event here, so the watched widget never gets the request; other
    // events pass on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

MainToolbar::MainToolbar(const ImageList& images, QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("Toolbar1"));
    setWindowTitle(QStringLiteral("Toolbar1"));
    setMovable(false);
    setFloatable(false);
    setIconSize({32, 32});
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFont(legacyFont(QLatin1String(kSansSerif), 8.25, false));
    // At least the designed height, more where the fonts at hand need it for the captions.
    setMinimumHeight(twipsY(this, kToolbarHeightTwips));

    for (int index = 1; index <= kButtonCount; ++index) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("Button%1").arg(index));
        if (index % 2 == 1)
            action->setSeparator(true);
        m_buttons[static_cast<std::size_t>(index - 1)] = action;
    }
    for (const auto& text : kButtons) {
        QAction* action = button(text.index);
        action->setText(QString::fromUtf8(text.caption));
        action->setIcon(images.icon(text.picture));
        if (text.toolTip)
            action->setToolTip(QString::fromUtf8(text.toolTip));
        // The button's own action: its shortcut runs what a click runs, and nothing while
        // the button is disabled.
        action->setShortcut(QKeySequence(QLatin1String(text.shortcut), QKeySequence::PortableText));
        const int index = text.index;
        connect(action, &QAction::triggered, this, [this, index] { emit buttonClicked(index); });
    }
    // Until an instrument is chosen there is no track record to show.
    button(kTrackRecordButton)->setEnabled(false);
    for (QAction* action : m_buttons)
        addAction(action);
    for (const auto& text : kButtons) {
        QWidget* widget = widgetForAction(button(text.index));
        if (!widget)
            continue;
        widget->setObjectName(button(text.index)->objectName() + QStringLiteral("Widget"));
        if (!text.toolTip)
            widget->installEventFilter(new NoToolTip(widget));
    }
}

QAction* MainToolbar::button(int index) const {
    if (index < 1 || index > kButtonCount)
        throw std::out_of_range("Toolbar1 has no button " + std::to_string(index));
    return m_buttons[static_cast<std::size_t>(index - 1)];
}

void MainToolbar::setButtonEnabled(int index, bool enabled) {
    button(index)->setEnabled(enabled);
}

bool MainToolbar::isButtonEnabled(int index) const {
    return button(index)->isEnabled();
}

} // namespace qrx
