/*
 * Finds texts that don't fit the widget showing them and describes each one in a line. cutTexts
 * walks the root and its descendants, sends menus to their own check and lets checkOne choose one
 * by widget class for the rest. Each check works out the size a text needs from font metrics, the
 * style or a size hint, compares it with the room there is, and appends to one shared list.
 * Current geometry is what gets measured, so windows must have their final size and layout before
 * the call.
 */
#include "CutTexts.h"

#include "market/DataGrid.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Walks from the widget up through its parents and prepends each name, so the outermost comes
// first. Objects without a name are left out: an unnamed label in "panel" inside "window" gives
// window/panel<QLabel>.
QString pathOf(const QWidget* widget) {
    QStringList names;
    for (const QObject* o = widget; o; o = o->parent())
        if (!o->objectName().isEmpty())
            names.prepend(o->objectName());
    return names.join(QLatin1Char('/')) + QLatin1Char('<') + widget->metaObject()->className() +
           QLatin1Char('>');
}

// The text is shortened to 60 characters to keep entries readable. Callers append what kind of
// shortage it is, such as " (height)"; without a suffix the two numbers are widths.
QString problem(const QWidget* widget, const QString& text, int needed, int available) {
    return QStringLiteral("%1 \"%2\": needs %3, has %4")
        .arg(pathOf(widget), text.left(60))
        .arg(needed)
        .arg(available);
}

// "&&" shows as "&", a single "&" marks the mnemonic and shows nothing.
QString shownText(QString text) {
    // The control character holds the place of "&&" while single ampersands are removed, then
    // becomes "&". "Save && &Exit" thus turns into "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

void checkLabel(const QLabel* label, QStringList& problems) {
    // A label showing a pixmap has no text to measure.
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    // A wrapping label adapts to its width, so the question is whether the lines then needed fit
    // its height.
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            problems << problem(label, label->text(), needed, label->height()) + " (height)";
        // A word longer than the line is cut whatever the height.
        const int room = label->contentsRect().width() - 2 * label->margin();
        for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int width = label->fontMetrics().horizontalAdvance(word);
            if (width > room)
                problems << problem(label, word, width, room) + " (word)";
        }
        return;
    }
    // Without wrapping, the size hint is the room for the unbroken text, including the label's
    // margins and frame.
    const QSize hint = label->sizeHint();
    if (hint.width() > label->width())
        problems << problem(label, label->text(), hint.width(), label->width());
    const int lineHeight = label->fontMetrics().height();
    if (lineHeight > label->contentsRect().height())
        problems << problem(label, label->text(), lineHeight, label->contentsRect().height()) +
                        " (height)";
}

void checkPushButton(const QPushButton* button, QStringList& problems) {
    if (button->text().isEmpty())
        return;
    // initFrom copies only the general widget state such as rectangle and font metrics, so the
    // text is set by hand. The style then tells which part of the button is left for its contents
    // inside the border.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QString text = shownText(button->text());
    const int width = button->fontMetrics().horizontalAdvance(text);
    if (width > room.width())
        problems << problem(button, text, width, room.width());
    if (button->fontMetrics().height() > button->height())
        problems << problem(button, text, button->fontMetrics().height(), button->height()) +
                        " (height)";
}

void checkToolButton(const QToolButton* button, QStringList& problems) {
    // An icon-only button may carry a text, but it doesn't show it.
    if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    // The hint covers the icon and the style's margins as well as the text, so it is compared with
    // the whole button.
    const QSize hint = button->sizeHint();
    if (hint.width() > button->width())
        problems << problem(button, button->text(), hint.width(), button->width());
    if (hint.height() > button->height())
        problems << problem(button, button->text(), hint.height(), button->height()) + " (height)";
}

void checkGroupBox(const QGroupBox* box, QStringList& problems) {
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    // The style places the title by these parts and the alignment, neither of which initFrom fills
    // in.
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    // The style sizes the title's box to its text; the title is cut where that box runs
    // past the group box's border.
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // In a box 200 wide with the title starting at 9, the room is 200 - 1 - 9 = 190, the 1 being
    // kept for the border.
    const int room = box->width() - 1 - label.left();
    if (label.width() > room)
        problems << problem(box, shownText(box->title()), label.width(), room);
}

void checkMenuBar(const QMenuBar* bar, QStringList& problems) {
    for (QAction* action : bar->actions()) {
        const QString text = shownText(action->text());
        const int width = bar->fontMetrics().horizontalAdvance(text);
        const QRect place = bar->actionGeometry(action);
        // QRect::right() is the last column inside the rectangle, so in a bar 300 wide 299 is
        // already the edge and counts as cut. An item reported for its position alone can show a
        // needed width smaller than the width it has.
        if (width > place.width() || place.right() >= bar->width())
            problems << problem(bar, text, width, place.width());
    }
}

void checkMenu(QMenu* menu, QStringList& problems) {
    // A menu that was never opened has no final font or item geometry yet. Polishing and resizing
    // it first gives actionGeometry real values, which is why the menu is not const here.
    menu->ensurePolished();
    menu->adjustSize();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString text = shownText(action->text());
        const int width = menu->fontMetrics().horizontalAdvance(text);
        if (width > menu->actionGeometry(action).width())
            problems << problem(menu, text, width, menu->actionGeometry(action).width());
    }
}

void checkGrid(const QTableView* view, QStringList& problems) {
    // Null when the view doesn't sit directly in a DataGrid; the header text then comes from the
    // model instead.
    const auto* grid = qobject_cast<const qrx::DataGrid*>(view->parentWidget());
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = view->horizontalHeader();
    // The space a cell keeps free on either side of its text. With a style metric of 2 the margin
    // is 3, so a column 100 wide leaves 94 for text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // Columns wider than the view can be scrolled into sight.
    if (header->length() > view->viewport()->width() && !view->horizontalScrollBar()->isVisible())
        problems << problem(view, QStringLiteral("(columns)"), header->length(),
                            view->viewport()->width()) +
                        " (no scroll bar)";
    for (int c = 0; c < model->columnCount(); ++c) {
        const int columnWidth = view->columnWidth(c);
        if (header->isVisible()) {
            const QString text =
                grid ? grid->headerText(c) : model->headerData(c, Qt::Horizontal).toString();
            QStyleOptionHeader option;
            option.initFrom(header);
            option.text = text;
            option.section = c;
            // The style adds its own header margins to the text, so the result can be compared
            // with the full column width.
            const QSize contents = header->style()->sizeFromContents(QStyle::CT_HeaderSection,
                                                                     &option, QSize(), header);
            if (contents.width() > columnWidth)
                problems << problem(header, text, contents.width(), columnWidth);
        }
        const QFontMetrics metrics(view->font());
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            const int width = metrics.horizontalAdvance(text);
            if (width > columnWidth - 2 * margin) {
                problems << problem(view, text, width, columnWidth - 2 * margin) +
                                QStringLiteral(" (row %1, column %2)").arg(r).arg(c);
                // One entry per column is enough; the rest of its rows are not looked at.
                break;
            }
        }
    }
}

// qobject_cast also accepts derived classes, so a subclass of QLabel is checked as a label.
// Widgets of other classes pass without an entry.
void checkOne(QWidget* widget, QStringList& problems) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        checkLabel(label, problems);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        checkPushButton(button, problems);
    else if (auto* tool = qobject_cast<QToolButton*>(widget))
        checkToolButton(tool, problems);
    else if (auto* view = qobject_cast<QTableView*>(widget))
        checkGrid(view, problems);
    else if (auto* bar = qobject_cast<QMenuBar*>(widget))
        checkMenuBar(bar, problems);
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        checkGroupBox(box, problems);
}

} // namespace

QStringList cutTexts(QWidget* root) {
    QStringList problems;
    // findChildren goes down through all levels but leaves out the root itself, so the root is put
    // in first.
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            if (qobject_cast<QMdiSubWindow*>(menu->parentWidget()))
                continue;              // the window system's own menu of a child window
            checkMenu(menu, problems); // menus show only when opened
            continue;
        }
        // isVisibleTo asks whether the widget would show if the root were shown, so the check also
        // works on a root that is not on screen.
        if (widget == root || widget->isVisibleTo(root))
            checkOne(widget, problems);
    }
    return problems;
}
