#pragma once

#include "charts/ChartExplorer.h"
#include "charts/ChartZoom.h"

#include <qcustomplot.h>

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace qrx {

class PeriodShading;

/// A curve of a record chart: one value per point (NaN where there is none).
struct RecordCurve {
    QString name;
    std::vector<double> values;
    QColor colour;
    Qt::PenStyle style = Qt::SolidLine; ///< so that curves differ without their colours
};

/// A span of points shaded behind the curves, BUY solid and SELL hatched, so that the two
/// differ without their colours. A chart's shades follow each other, oldest first.
struct RecordShade {
    int firstPoint = 1; ///< points are numbered from 1
    int lastPoint = 1;
    bool buy = true;
};

/// One chart of the track record: curves over the points of the instrument's rows, dated
/// along the bottom axis, behind them the periods shaded. Its accessible name is its
/// title. Explored as the market window's chart is, by a ChartExplorer: the wheel zooms
/// about the pointer, dragging pans, + and - zoom about the middle, the arrows pan, Home or
/// a double-click shows the whole history; shownKeysChanged tells the charts kept in step.
/// The right button, the Menu key and Shift+F10 open its menu (Copy Chart).
///
/// What is drawn, moved or resized is drawn at the next paint, once, whatever happened
/// since the last: a window that fills, shows and maximises its charts draws each once.
class RecordChart : public QCustomPlot, public ExplorableChart {
    Q_OBJECT
public:
    explicit RecordChart(QWidget* parent = nullptr);

    /// Draws the chart anew, showing the whole history. `dates` has one date per point.
    void draw(const QString& title, std::vector<QDate> dates,
              const std::vector<RecordCurve>& curves, std::vector<RecordShade> shades,
              const QLocale& locale);
    QString title() const { return m_titleText; }
    int pointCount() const { return int(m_dates.size()); }

    bool hasHistory() const override { return !m_dates.empty(); }
    KeyRange shownKeys() const override;
    /// Shows a part of the history (kept within it); emits shownKeysChanged when it moves.
    void showKeys(KeyRange keys);
    void zoomAbout(double key, double factor) override;
    void panBy(double points) override;
    void showWholeHistory() override;
    /// Shows points first to last with a little room on either side.
    void showPoints(int first, int last);
    /// The part of the history on show, by the dates of its points (datedPart); nothing
    /// while the whole history shows.
    std::optional<DatedPart> shownPart() const;
    /// Shows the part of the history with those dates at its ends (partWithDates); false,
    /// changing nothing, where the chart lacks either date.
    bool showPart(const DatedPart& part);

    void copyToClipboard();
    void popupMenu(const QPoint& globalPosition) override;
    QMenu* menu() const { return m_menu; }

signals:
    void shownKeysChanged(qrx::KeyRange keys);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitValues(KeyRange keys);
    /// As many date labels as fit across the plot, none overlapping.
    void labelDates(KeyRange keys);
    /// As many value labels as fit up the plot.
    void fitValueLabels();
    /// The legend, where the plot has room for it.
    void fitLegend();
    /// The plot's room across and up, before its layout has placed it.
    int plotWidth() const;
    int plotHeight() const;
    /// The layers are drawn again at the next paint.
    void replotWhenPainted();
    /// The curves' pens, as wide as the points on show allow.
    void fitPens();

    QString m_titleText;
    QCPTextElement* m_title;
    QMenu* m_menu;
    PeriodShading* m_shading;
    std::vector<QDate> m_dates;
    QLocale m_locale;
    bool m_replotDue = true;
};

} // namespace qrx
