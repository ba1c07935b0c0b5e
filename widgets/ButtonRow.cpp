#include "widgets/ButtonRow.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace qrx {

ButtonRow::ButtonRow(const QList<QAbstractButton*>& buttons, QObject* parent) : QObject(parent) {
    for (QAbstractButton* button : buttons) {
        m_buttons << button;
        m_watched << button;
        button->installEventFilter(this);
    }
    setCurrent(0);
}

QAbstractButton* ButtonRow::current() const {
    return m_current < m_buttons.size() ? m_buttons.at(m_current).data() : nullptr;
}

void ButtonRow::setCurrent(int place) {
    if (place < 0 || place >= m_buttons.size())
        return;
    m_current = place;
    bool rowHasFocus = false;
    // Only the current button takes the focus from Tab; a mouse click never moves it.
    for (int i = 0; i < m_buttons.size(); ++i) {
        QAbstractButton* button = m_buttons.at(i);
        if (!button)
            continue;
        button->setFocusPolicy(i == place ? Qt::TabFocus : Qt::NoFocus);
        // Its window's focus: what has the focus, or gets it when the window is activated.
        rowHasFocus = rowHasFocus || button->window()->focusWidget() == button;
    }
    // A button made current by a shortcut or a choice from elsewhere takes the focus from
    // another of the row.
    if (rowHasFocus && m_buttons.at(place) && !m_buttons.at(place)->hasFocus())
        m_buttons.at(place)->setFocus(Qt::OtherFocusReason);
}

bool ButtonRow::eventFilter(QObject* watched, QEvent* event) {
    // Found as an object: a button that is being destroyed still sends events, and must
    // not be taken for a button then.
    const auto place = static_cast<int>(m_watched.indexOf(watched));
    if (place < 0)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn && place != m_current)
        setCurrent(place);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(place, key->key(), key->modifiers()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ButtonRow::handleKey(int place, int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's keys come with the keypad modifier; any other modifier is a shortcut's.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const auto last = static_cast<int>(m_buttons.size()) - 1;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusButton(enabledFrom(place - 1, -1));
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusButton(enabledFrom(place + 1, +1));
        return true;
    case Qt::Key_Home:
        focusButton(enabledFrom(0, +1));
        return true;
    case Qt::Key_End:
        focusButton(enabledFrom(last, -1));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QAbstractButton* button = m_buttons.at(place))
            button->click();
        return true;
    default:
        return false;
    }
}

int ButtonRow::enabledFrom(int place, int step) const {
    const auto count = static_cast<int>(m_buttons.size());
    for (int tried = 0; tried < count; ++tried) {
        const int candidate = ((place + step * tried) % count + count) % count;
        if (m_buttons.at(candidate) && m_buttons.at(candidate)->isEnabled())
            return candidate;
    }
    return -1;
}

void ButtonRow::focusButton(int place) {
    if (place < 0)
        return;
    setCurrent(place);
    m_buttons.at(place)->setFocus(Qt::TabFocusReason);
}

} // namespace qrx
