#include "charts/ChartExplorer.h"

#include "widgets/MenuKey.h"

#include <qcustomplot.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace qrx {

namespace {

// One notch of the wheel shows this share of the points, or as many more.
constexpr double kWheelZoom = 0.8;
// The keys pan by this share of the points in view.
constexpr double kKeyPan = 0.2;

} // namespace

ChartExplorer::ChartExplorer(QCustomPlot* plot, ExplorableChart& chart)
    : QObject(plot), m_plot(plot), m_chart(chart) {
    plot->installEventFilter(this);
}

bool ChartExplorer::isOverAxes(const QPoint& position) const {
    return m_chart.hasHistory() && m_plot->axisRect()->rect().contains(position);
}

bool ChartExplorer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_plot)
        return false;
    // The mouse's events go on to the widget as well: it keeps its own hover and clicks.
    switch (event->type()) {
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonPress:
        press(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseMove:
        move(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_dragFrom.reset();
        return false;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_chart.showWholeHistory();
        return false;
    case QEvent::KeyPress:
        return key(static_cast<QKeyEvent*>(event));
    case QEvent::ContextMenu:
        contextMenu(static_cast<QContextMenuEvent*>(event));
        return true;
    default:
        return false;
    }
}

bool ChartExplorer::wheel(QWheelEvent* event) {
    const QPoint position = event->position().toPoint();
    if (!isOverAxes(position))
        return false;
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) {
        m_chart.zoomAbout(m_plot->xAxis->pixelToCoord(position.x()), std::pow(kWheelZoom, notches));
        m_chart.viewMovedUnder(position);
    }
    event->accept();
    return true;
}

void ChartExplorer::press(const QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isOverAxes(event->position().toPoint()))
        m_dragFrom = event->position().toPoint();
}

void ChartExplorer::move(const QMouseEvent* event) {
    if (!m_dragFrom || !(event->buttons() & Qt::LeftButton))
        return;
    // The axis moves with the pointer: dragging to the right shows earlier dates.
    const QPoint position = event->position().toPoint();
    const double moved =
        m_plot->xAxis->pixelToCoord(m_dragFrom->x()) - m_plot->xAxis->pixelToCoord(position.x());
    m_dragFrom = position;
    m_chart.panBy(moved);
    m_chart.viewMovedUnder(position);
}

QPoint ChartExplorer::middle() const {
    return m_plot->mapToGlobal(m_plot->rect().center());
}

void ChartExplorer::contextMenu(QContextMenuEvent* event) {
    m_chart.popupMenu(event->reason() == QContextMenuEvent::Keyboard ? middle()
                                                                     : event->globalPos());
    event->accept();
}

bool ChartExplorer::key(QKeyEvent* event) {
    if (isMenuKey(*event)) {
        m_chart.popupMenu(middle());
        event->accept();
        return true;
    }
    const int key = event->key();
    const bool zoomKey = key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus;
    // The keypad's keys come with the keypad modifier, and a main keyboard types "+" with
    // Shift; any other modifier makes the key a shortcut's (Ctrl+C, Ctrl+1).
    const Qt::KeyboardModifiers typing =
        zoomKey ? Qt::KeypadModifier | Qt::ShiftModifier : Qt::KeypadModifier;
    if (!m_chart.hasHistory() || event->modifiers() & ~typing)
        return false;
    const KeyRange keys = m_chart.shownKeys();
    const double middle = (keys.lower + keys.upper) / 2;
    switch (key) {
    case Qt::Key_Home:
        m_chart.showWholeHistory();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        m_chart.zoomAbout(middle, kWheelZoom);
        break;
    case Qt::Key_Minus:
        m_chart.zoomAbout(middle, 1 / kWheelZoom);
        break;
    case Qt::Key_Left:
        m_chart.panBy(-keys.span() * kKeyPan);
        break;
    case Qt::Key_Right:
        m_chart.panBy(keys.span() * kKeyPan);
        break;
    default:
        return false;
    }
    event->accept();
    return true;
}

} // namespace qrx
