#pragma once

#include "charts/ChartControl.h"
#include "charts/ChartExplorer.h"
#include "charts/ChartState.h"
#include "charts/ChartZoom.h"

#include <qcustomplot.h>

#include <optional>

namespace qrx {

/// The chart control of a market window (object name "Graph1", set by the window). The
/// numbered settings go into a ChartState; nothing shows until draw mode 2, which draws
/// the points and settings given so far as a line, a filled area or vertical bars. Draw
/// mode 1 shows a blank area. What is on show stays until the next draw mode, whatever is
/// set meanwhile. Pointing at a drawn chart shows the label, year and value of the nearest
/// point. The right-button menu copies the chart as a picture to the clipboard. The
/// accessible name is the chart's title.
///
/// A drawn chart can be explored along its date axis: the mouse wheel zooms about the
/// point under the pointer, dragging with the left button pans, and a double-click or the
/// Home key (after a click gives the chart the focus) shows the whole history again, as
/// every new drawing does; + and - zoom about the middle, the arrow keys pan (a
/// ChartExplorer's keys). While zoomed the labels are spread over the points in view and
/// the value axis fits them.
class Graph : public QCustomPlot, public ChartControl, public ExplorableChart {
    Q_OBJECT
public:
    explicit Graph(QWidget* parent = nullptr);

    using QObject::property;
    using QObject::setProperty;
    void setProperty(ChartProperty property, const QVariant& value) override;
    QVariant property(ChartProperty property) const override;
    void setPointDate(const QDate& date) override;

    const ChartState& state() const { return m_state; }
    /// True while the blank area is on show (before the first drawing, after draw mode 1,
    /// and for a chart drawn without points).
    bool isBlank() const { return !m_shown; }

    /// The tooltip text for a position in the widget: the nearest point's label and value,
    /// or an empty text where no chart is drawn.
    QString toolTipAt(const QPoint& position) const;
    /// The title of the chart on show; empty while the blank area shows.
    QString shownTitle() const { return m_shown ? m_shown->title() : QString(); }

    bool hasHistory() const override { return m_shown.has_value(); }
    /// The part of the date axis on show (the whole history: 0.5 to points + 0.5).
    KeyRange shownKeys() const override;
    bool isZoomed() const;
    void zoomAbout(double key, double factor) override;
    void panBy(double points) override;
    /// The whole history, as the chart was drawn.
    void showWholeHistory() override;
    /// The part of the history on show, by the dates of its points; nothing while blank.
    std::optional<DatedPart> shownPart() const;
    /// Shows the part of the history with those dates at its ends; false, changing nothing,
    /// where the chart on show lacks either date.
    bool showPart(const DatedPart& part);

    /// Puts the chart as it shows now on the clipboard, as a picture.
    void copyToClipboard();
    /// Opens the chart menu (Copy) at a global position without waiting for it.
    void popupMenu(const QPoint& globalPosition) override;
    QMenu* menu() const { return m_menu; }

signals:
    /// A chart was drawn or the blank area shown.
    void shownChanged();

protected:
    bool event(QEvent* event) override;
    /// The read-out of a tooltip on show follows the point under the pointer.
    void viewMovedUnder(const QPoint& position) override;

private:
    void showBlank();
    void showState();
    void addSeries(const ChartState& state, const QColor& colour);
    void setUpAxes(const ChartState& state);
    void setYRange(const ChartState& state, KeyRange keys);
    void showKeys(KeyRange keys);

    ChartState m_state;
    std::optional<ChartState> m_shown; ///< the state as last drawn, while it is on show
    std::vector<QDate> m_dates;        ///< date of each point, invalid where unknown
    std::vector<QDate> m_shownDates;   ///< m_dates as last drawn
    QMenu* m_menu = nullptr;
    QCPTextElement* m_title = nullptr;
};

} // namespace qrx
