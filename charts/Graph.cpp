#include "charts/Graph.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qrx {

namespace {

const QColor kBackground(Qt::white);
const QColor kStandardSeries(0, 70, 160);
const QColor kAlternateSeries(0, 120, 90);

// A palette number other than 2 gives the standard colour.
QColor seriesColour(const ChartState& state) {
    return state.intSetting(ChartProperty::Palette) == 2 ? kAlternateSeries : kStandardSeries;
}

// Thick lines widen the pen where the points are spread out. A series with more points
// than the widget has pixels across is a solid band either way, and a one-pixel stroke
// draws it many times faster.
QPen seriesPen(const ChartState& state, const QColor& colour, bool dense) {
    const bool thick = state.intSetting(ChartProperty::ThickLines) != 0 && !dense;
    return QPen(colour, thick ? 2.0 : 1.0);
}

// Labels every labelStep points and ticks every tickStep points, both from the first.
QSharedPointer<QCPAxisTickerText> pointTicker(const ChartState& state, int labelStep,
                                              int tickStep) {
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    const int count = state.pointCount();
    for (int point = 1; point <= count; ++point) {
        const bool labelled = (point - 1) % labelStep == 0;
        if (labelled || (point - 1) % tickStep == 0)
            ticker->addTick(point, labelled ? state.labels()[point - 1] : QString());
    }
    ticker->setSubTickCount(0);
    return ticker;
}

} // namespace

Graph::Graph(QWidget* parent) : QCustomPlot(parent) {
    setBackground(kBackground);
    setMouseTracking(true);
    plotLayout()->insertRow(0);
    m_title = new QCPTextElement(this, QString(), QFont(font().family(), 11, QFont::Bold));
    plotLayout()->addElement(0, 0, m_title);
    xAxis->setTickLabelRotation(-45);
    // A click or Tab gives the chart the keys (Home, +, -, arrows).
    setFocusPolicy(Qt::StrongFocus);
    new ChartExplorer(this, *this);

    m_menu = new QMenu(this);
    auto* copy = m_menu->addAction(tr("&Copy Chart"));
    copy->setObjectName(QStringLiteral("copyChartAction"));
    connect(copy, &QAction::triggered, this, &Graph::copyToClipboard);
    showBlank();
}

void Graph::setProperty(ChartProperty property, const QVariant& value) {
    m_state.set(property, value);
    if (property == ChartProperty::PointCount)
        m_dates.assign(static_cast<std::size_t>(m_state.pointCount()), QDate());
    if (property == ChartProperty::Title)
        setAccessibleName(m_state.title());
    if (property != ChartProperty::DrawMode)
        return;
    const int mode = value.toInt();
    if (mode == int(ChartDrawMode::Blank))
        showBlank();
    else if (mode == int(ChartDrawMode::Draw))
        showState();
}

QVariant Graph::property(ChartProperty property) const {
    return m_state.get(property);
}

void Graph::setPointDate(const QDate& date) {
    const int point = m_state.currentPoint();
    if (point >= 1 && point <= static_cast<int>(m_dates.size()))
        m_dates[static_cast<std::size_t>(point - 1)] = date;
}

void Graph::showBlank() {
    m_shown.reset();
    m_shownDates.clear();
    clearPlottables();
    clearItems();
    m_title->setVisible(false);
    legend->setVisible(false);
    for (QCPAxis* axis : {xAxis, yAxis, xAxis2, yAxis2})
        axis->setVisible(false);
    xAxis->grid()->setVisible(false);
    yAxis->grid()->setVisible(false);
    replot();
    emit shownChanged();
}

void Graph::showState() {
    if (m_state.pointCount() == 0) {
        showBlank();
        return;
    }
    clearPlottables();
    clearItems();
    m_shown = m_state;
    m_shownDates = m_dates;
    const ChartState& state = *m_shown;

    const int titleSize = state.intSetting(ChartProperty::TitleFontSize);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleSize > 0 ? titleSize : 11);
    m_title->setFont(titleFont);
    m_title->setText(state.title());
    m_title->setVisible(true);

    addSeries(state, seriesColour(state));
    setUpAxes(state);
    if (state.intSetting(ChartProperty::ZeroLine) != 0) {
        auto* zero = new QCPItemStraightLine(this);
        zero->point1->setCoords(0, 0);
        zero->point2->setCoords(1, 0);
        zero->setPen(QPen(Qt::darkGray, 1));
    }
    replot();
    emit shownChanged();
}

void Graph::addSeries(const ChartState& state, const QColor& colour) {
    const int count = state.pointCount();
    QVector<double> keys;
    QVector<double> values;
    keys.reserve(count);
    values.reserve(count);
    const bool bars = state.kind() == ChartKind::Bars;
    for (int point = 1; point <= count; ++point) {
        // Points count from 1 and values from 0. The key is the point number, which the ticker and
        // toolTipAt also use.
        const double value = state.values()[point - 1];
        if (bars && std::isnan(value))
            continue; // a Null is no bar; lines and areas show it as a gap
        keys.append(point);
        values.append(value);
    }

    // At a width of 800 pixels, 801 points are dense and 800 are not. The width is read at this
    // draw, so a later resize changes nothing until the next one.
    const bool dense = count > width();
    const QPen pen = seriesPen(state, colour, dense);
    QCPAbstractPlottable* series = nullptr;
    if (bars) {
        auto* barSeries = new QCPBars(xAxis, yAxis);
        // The width is in key units: points lie 1 apart, which leaves a gap of 0.2 between bars.
        barSeries->setWidth(0.8);
        barSeries->setPen(Qt::NoPen);
        barSeries->setBrush(colour);
        // The true promises ascending keys, which the loop above produces, so QCustomPlot skips
        // sorting.
        barSeries->setData(keys, values, true);
        series = barSeries;
    } else {
        QCPGraph* graph = addGraph();
        graph->setPen(pen);
        if (state.kind() == ChartKind::Area) {
            QColor fill = colour;
            fill.setAlpha(110);
            graph->setBrush(fill);             // filled down to the zero line
            graph->setAntialiasedFill(!dense); // smoothing a dense fill costs much, shows little
        }
        if (state.intSetting(ChartProperty::MarkerStyle) != 0)
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
        graph->setData(keys, values, true);
        series = graph;
    }
    series->setName(state.title());
    legend->setVisible(state.intSetting(ChartProperty::LegendStyle) != 0);
}

void Graph::setUpAxes(const ChartState& state) {
    xAxis->setVisible(true);
    yAxis->setVisible(true);
    const int grid = state.intSetting(ChartProperty::GridStyle);
    yAxis->grid()->setVisible((grid & 1) != 0);
    xAxis->grid()->setVisible((grid & 2) != 0);
    showKeys(wholeHistory(state.pointCount()));
}

// The whole history with the labels and ticks as set; a part of it with labels spread
// over the points in view, about as many as the whole shows, and the values fitted.
void Graph::showKeys(KeyRange keys) {
    if (!m_shown)
        return;
    const ChartState& state = *m_shown;
    const KeyRange whole = wholeHistory(state.pointCount());
    if (keys == whole) {
        xAxis->setTicker(pointTicker(state, state.labelStep(), state.tickStep()));
    } else {
        const int step = labelStepFor(keys, whole, state.labelStep());
        xAxis->setTicker(pointTicker(state, step, step));
    }
    xAxis->setRange(keys.lower, keys.upper);
    setYRange(state, keys);
}

KeyRange Graph::shownKeys() const {
    return {xAxis->range().lower, xAxis->range().upper};
}

bool Graph::isZoomed() const {
    return m_shown && !(shownKeys() == wholeHistory(m_shown->pointCount()));
}

void Graph::zoomAbout(double key, double factor) {
    if (!m_shown)
        return;
    showKeys(zoomedAbout(shownKeys(), key, factor, wholeHistory(m_shown->pointCount())));
    replot();
}

void Graph::panBy(double points) {
    if (!m_shown)
        return;
    showKeys(pannedBy(shownKeys(), points, wholeHistory(m_shown->pointCount())));
    replot();
}

void Graph::showWholeHistory() {
    if (!m_shown)
        return;
    showKeys(wholeHistory(m_shown->pointCount()));
    replot();
}

std::optional<DatedPart> Graph::shownPart() const {
    if (!m_shown)
        return std::nullopt;
    return datedPart(shownKeys(), m_shownDates);
}

bool Graph::showPart(const DatedPart& part) {
    const std::optional<KeyRange> keys = m_shown ? partWithDates(part, m_shownDates) : std::nullopt;
    if (!keys)
        return false;
    showKeys(*keys);
    replot();
    return true;
}

void Graph::setYRange(const ChartState& state, KeyRange keys) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const int count = static_cast<int>(state.values().size());
    const int first = std::max(1, static_cast<int>(std::ceil(keys.lower)));
    const int last = std::min(count, static_cast<int>(std::floor(keys.upper)));
    for (int point = first; point <= last; ++point) {
        const double value = state.values()[static_cast<std::size_t>(point - 1)];
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    if (low > high) { // only gaps
        low = 0;
        high = 1;
    }
    if (state.kind() != ChartKind::Line) { // bars and areas start at zero
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    const double span = high > low ? high - low : std::max(std::abs(high), 1.0);
    yAxis->setRange(low - span * 0.05, high + span * 0.05);
}

QString Graph::toolTipAt(const QPoint& position) const {
    if (!m_shown || !axisRect()->rect().contains(position))
        return QString();
    const double key = xAxis->pixelToCoord(position.x());
    const int point = m_shown->nearestPoint(key);
    if (point < 1)
        return QString();
    QString text = m_shown->pointText(point, locale());
    // The labels name day and month only; the read-out adds the year.
    const QDate date = point <= static_cast<int>(m_shownDates.size())
                           ? m_shownDates[static_cast<std::size_t>(point - 1)]
                           : QDate();
    const QString& label = m_shown->labels()[static_cast<std::size_t>(point - 1)];
    if (date.isValid() && !label.isEmpty() && text.startsWith(label))
        text.insert(label.size(), QLatin1Char('-') + QString::number(date.year()));
    return text;
}

void Graph::copyToClipboard() {
    QApplication::clipboard()->setPixmap(toPixmap());
}

void Graph::popupMenu(const QPoint& globalPosition) {
    m_menu->popup(globalPosition);
}

void Graph::viewMovedUnder(const QPoint& position) {
    if (!QToolTip::isVisible())
        return;
    const QString text = toolTipAt(position);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(position), text, this);
}

// The text depends on the position, so it is worked out for each tooltip request. An empty one
// hides a tip still showing from another position.
bool Graph::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QCustomPlot::event(event);
}

} // namespace qrx
