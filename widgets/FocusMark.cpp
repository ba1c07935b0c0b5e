#include "widgets/FocusMark.h"

#include <QEvent>
#include <QFocusFrame>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace qrx {

namespace {

class FocusMark : public QObject {
public:
    FocusMark(QWidget* widget, QWidget* control)
        : QObject(widget), m_widget(widget), m_watched(widget), m_control(control) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Known as an object: a widget being destroyed still sends events (its focus out).
        if (watched == m_watched && event->type() == QEvent::FocusIn)
            frame()->setWidget(m_control);
        else if (watched == m_watched && event->type() == QEvent::FocusOut && m_frame)
            m_frame->setWidget(nullptr); // hides it
        return QObject::eventFilter(watched, event);
    }

private:
    QFocusFrame* frame() {
        // Made on first use: beside the widget, in its parent, so that it can draw outside
        // the widget's own area; the parent deletes it.
        if (!m_frame) {
            m_frame = new QFocusFrame(m_control->parentWidget());
            m_frame->setObjectName(m_control->objectName() + QStringLiteral("FocusMark"));
            // In the desktop's colour of the focus and the selection, which stands out
            // from the windows' greys and the advice grid's black.
            QPalette palette = m_frame->palette();
            palette.setColor(QPalette::WindowText, m_widget->palette().color(QPalette::Highlight));
            m_frame->setPalette(palette);
        }
        return m_frame;
    }

    QWidget* m_widget;
    const QObject* m_watched;
    QWidget* m_control;
    QPointer<QFocusFrame> m_frame;
};

} // namespace

void markFocus(QWidget* widget, QWidget* around) {
    new FocusMark(widget, around ? around : widget);
}

} // namespace qrx
