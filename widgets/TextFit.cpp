/*
 * Measures by what factor the texts of labels, push buttons and group box titles exceed their
 * widgets, and enlarges the widgets to match. growToFitTexts takes the largest factor found in a
 * window, scales the window and then the widgets in it, and measures again. The two widening
 * functions treat one widget by its own text instead. All of them read current sizes, fonts and
 * texts, so these must be set beforehand.
 */
#include "widgets/TextFit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <cmath>

namespace qrx {

namespace {

// An available length of zero or less counts as fitting, which avoids a division by zero for a
// widget without a size.
double ratio(int needed, int available) {
    return available > 0 ? double(needed) / available : 1.0;
}

double labelOverflow(const QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return 1.0;
    if (label->wordWrap()) {
        // Breaking at spaces can't help a word wider than the room inside frame and margin, so the
        // longest word sets a need of its own beside the wrapped height.
        const int room = label->contentsRect().width() - 2 * label->margin();
        int longestWord = 0;
        for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longestWord = std::max(longestWord, label->fontMetrics().horizontalAdvance(word));
        return std::max(ratio(label->heightForWidth(label->width()), label->height()),
                        ratio(longestWord, room));
    }
    const QSize hint = label->sizeHint();
    // The height needed is one line of the font plus what the frame takes: a font of 16 in a label
    // of 20 with 18 inside needs 18, a ratio of 0.9.
    return std::max(
        ratio(hint.width(), label->width()),
        ratio(label->fontMetrics().height() + label->height() - label->contentsRect().height(),
              label->height()));
}

double buttonOverflow(const QPushButton* button) {
    if (button->text().isEmpty())
        return 1.0;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style tells how much of the button its borders leave for text. A button 80 wide with 70
    // of room and a text of 90 needs 90 + 10, a factor of 1.25.
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
    return std::max(ratio(textWidth + button->width() - room.width(), button->width()),
                    ratio(button->fontMetrics().height(), button->height()));
}

double groupBoxOverflow(const QGroupBox* box) {
    if (box->title().isEmpty())
        return 1.0;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The title's box, as wide as its text, with as much room on its right as on its left
    // and clear of the border line.
    return ratio(2 * label.left() + label.width() + 1, box->width());
}

double overflowOf(const QWidget* widget) {
    double factor = 1.0;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        factor = labelOverflow(label);
    else if (auto* button = qobject_cast<const QPushButton*>(widget))
        factor = buttonOverflow(button);
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        factor = std::max(factor, groupBoxOverflow(box));
    return factor;
}

// Rounds up, so that a box doesn't lose the fraction its text needs: 75 by 1.1 gives 83.
int scaled(int length, double factor) {
    return static_cast<int>(std::ceil(length * factor));
}

void growPlaces(QWidget* parent, double factor) {
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        const QRect place = child->geometry();
        const QSize size(scaled(place.width(), factor), scaled(place.height(), factor));
        // Qt holds setGeometry within a widget's minimum and maximum size, so a fixed size or
        // height must be raised first or the growth would be cut off.
        if (child->minimumSize() == child->maximumSize())
            child->setFixedSize(size);
        else if (child->minimumHeight() == child->maximumHeight())
            child->setFixedHeight(size.height());
        child->setGeometry(
            QRect(QPoint(scaled(place.x(), factor), scaled(place.y(), factor)), size));
        if (!child->layout())
            growPlaces(child, factor);
    }
}

} // namespace

void widenToFitTitle(QGroupBox* box) {
    static const char* const kDesignWidth = "qrxDesignWidth";
    // The width at the first call is kept on the box itself as the lower bound for later calls:
    // from 100, a title needing 140 widens it to 140, and a later one needing 90 brings it back to
    // 100.
    if (!box->property(kDesignWidth).isValid())
        box->setProperty(kDesignWidth, box->width());
    const int designWidth = box->property(kDesignWidth).toInt();
    const int needed = static_cast<int>(std::ceil(groupBoxOverflow(box) * box->width()));
    box->resize(std::max(designWidth, needed), box->height());
    // Each enclosing box in fixed places keeps its child inside its border.
    QWidget* child = box;
    for (QWidget* parent = box->parentWidget(); parent && !parent->isWindow() && !parent->layout();
         parent = parent->parentWidget()) {
        const int border = child->x(); // as much room on the right as on the left
        const int right = child->geometry().right() + 1 + border;
        // A parent that is wide enough keeps its width, so nothing further out needs to change.
        if (right <= parent->width())
            break;
        parent->resize(right, parent->height());
        child = parent;
    }
}

void widenToFit(QLabel* label) {
    const int needed = label->sizeHint().width();
    if (needed <= label->width())
        return;
    QRect place = label->geometry();
    // Moves the left edge out by half the shortfall, then sets the full width: a label at 100, 50
    // wide and needing 80, goes to 85 and keeps its centre at 125.
    place.adjust(-(needed - place.width()) / 2, 0, 0, 0);
    place.setWidth(needed);
    label->setGeometry(place);
}

double textOverflow(QWidget* window) {
    // Polishing applies the style's final font; a widget measured before it could give the wrong
    // factor.
    window->ensurePolished();
    double factor = overflowOf(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow())
            continue;
        child->ensurePolished();
        factor = std::max(factor, overflowOf(child));
    }
    return factor;
}

void growToFitTexts(QWidget* window) {
    if (window->layout())
        return;
    // Wrapped texts need less height as their boxes widen, so a second look may find the
    // first factor more than enough; rounding may leave a pixel short, hence the loop.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double factor = textOverflow(window);
        if (factor <= 1.0)
            return;
        // One factor serves both directions, so a text short only of width makes everything taller
        // too and the proportions hold.
        const QSize size(scaled(window->width(), factor), scaled(window->height(), factor));
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(size);
        else
            window->resize(size);
        growPlaces(window, factor);
    }
}

} // namespace qrx
