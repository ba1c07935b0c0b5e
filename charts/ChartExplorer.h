#pragma once

#include "charts/ChartZoom.h"

#include <QObject>
#include <QPoint>
#include <optional>

class QCustomPlot;
class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace qrx {

/// What a chart offers to be explored along its date axis.
class ExplorableChart {
public:
    virtual ~ExplorableChart() = default;
    /// False while there is nothing to explore (nothing drawn, no points).
    virtual bool hasHistory() const = 0;
    virtual KeyRange shownKeys() const = 0;
    /// Zooms by `factor` (below 1: in) about the point at `key`, kept within the history.
    virtual void zoomAbout(double key, double factor) = 0;
    /// Moves the view by a number of points (positive: later dates).
    virtual void panBy(double points) = 0;
    virtual void showWholeHistory() = 0;
    /// Opens the chart's menu at a global position without waiting for it.
    virtual void popupMenu(const QPoint& globalPosition) = 0;
    /// The view moved under the pointer, at `position` in the widget, by the wheel or a drag.
    virtual void viewMovedUnder(const QPoint& position) { Q_UNUSED(position); }
};

/// Turns a chart widget's input into moves of its view, so that every chart answers the
/// same keys the same way: the wheel over the axis rectangle zooms about the point under
/// the pointer, dragging there with the left button pans, a double-click and Home show the
/// whole history, + (or =) and - zoom about the middle, Left and Right pan by a fifth of the
/// points in view, and the right button, the Menu key and Shift+F10 open the chart's menu,
/// drawn or blank (from the keyboard in the middle of the chart).
/// The zoom and pan keys come bare, from the keypad, or for + = and - with Shift (the main
/// keyboard types "+" with Shift); with any other modifier they are left to shortcuts. What
/// it does not take goes on to the widget.
class ChartExplorer : public QObject {
public:
    /// Watches `plot`'s input and moves `chart`'s view; the plot owns the explorer.
    ChartExplorer(QCustomPlot* plot, ExplorableChart& chart);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOverAxes(const QPoint& position) const;
    bool wheel(QWheelEvent* event);
    void press(const QMouseEvent* event);
    void move(const QMouseEvent* event);
    bool key(QKeyEvent* event);
    void contextMenu(QContextMenuEvent* event);
    /// The middle of the chart, where a menu opened from the keyboard stands.
    QPoint middle() const;

    QCustomPlot* m_plot;
    ExplorableChart& m_chart;
    std::optional<QPoint> m_dragFrom; ///< where a pan by dragging last moved to
};

} // namespace qrx
