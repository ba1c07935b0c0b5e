#include "widgets/FocusMark.h"

#include <QEvent>
#include <QFocusFrame>
#include <QPointer>
#include <QWidget>

namespace qrx {

namespace {

class FocusMark : public QObject {
public:
    explicit FocusMark(QWidget* widget) : QObject(widget), m_widget(widget) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::FocusIn)
            frame()->setWidget(m_widget);
        else if (watched == m_widget && event->type() == QEvent::FocusOut && m_frame)
            m_frame->setWidget(nullptr); // hides it
        return QObject::eventFilter(watched, event);
    }

private:
    QFocusFrame* frame() {
        // Made on first use: beside the widget, in its parent, so that it can draw outside
        // the widget's own area; the parent deletes it.
        if (!m_frame) {
            m_frame = new QFocusFrame(m_widget->parentWidget());
            m_frame->setObjectName(m_widget->objectName() + QStringLiteral("FocusMark"));
        }
        return m_frame;
    }

    QWidget* m_widget;
    QPointer<QFocusFrame> m_frame;
};

} // namespace

void markFocus(QWidget* widget) {
    new FocusMark(widget);
}

} // namespace qrx
