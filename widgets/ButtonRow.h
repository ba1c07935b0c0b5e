#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;

namespace qrx {

/// A row of buttons that is one stop of the Tab chain, as a desktop toolbar is: Tab enters
/// the row at its current button and leaves it for the next control; the arrow keys move
/// between the buttons (round at the ends), Home and End to the first and the last; Space
/// (the button's own key) or Enter presses the one with the focus. The current button is
/// the one focused last, or the one set; the first at the start. Disabled buttons are
/// passed over.
class ButtonRow : public QObject {
    Q_OBJECT
public:
    ButtonRow(const QList<QAbstractButton*>& buttons, QObject* parent);

    QAbstractButton* current() const;
    /// Makes the button at a place (from 0) the row's stop of the Tab chain; it takes the
    /// focus when another button of the row holds its window's focus.
    void setCurrent(int place);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(int place, int key, Qt::KeyboardModifiers modifiers);
    /// The enabled button nearest to a place in a direction (+1, -1), going round.
    int enabledFrom(int place, int step) const;
    void focusButton(int place);

    QList<QPointer<QAbstractButton>> m_buttons;
    QList<const QObject*> m_watched; ///< the same buttons, to know their events by
    int m_current = 0;
};

} // namespace qrx
