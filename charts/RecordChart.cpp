#include "charts/RecordChart.h"

#include "core/TextFormats.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qrx {

namespace {

// At most this many dates stand along the axis, whatever the part on show, and fewer where
// the chart is too narrow for them; at most this many values up the side.
constexpr int kRecordLabels = 8;
constexpr int kRecordValueLabels = 5;
// Both charts leave this much room left of their axes, so that their dates line up.
constexpr int kRecordLeftMargin = 80;
constexpr double kRecordSparsePenWidth = 1.5;

const QColor kBuyShade(0, 90, 220, 40);
const QColor kSellShade(220, 40, 0, 90);
// Qt's hatch patterns repeat every eight pixels.
constexpr int kRecordHatchHeight = 8;

/// The first pixel column whose middle lies at or right of `x`: the columns a fill from x
/// to y covers without antialiasing are those from firstColumnFrom(x) up to, but without,
/// firstColumnFrom(y).
int firstColumnFrom(double x) {
    return int(std::ceil(x - 0.5));
}

} // namespace

/// The periods' shades behind the curves, drawn in one fill: each pixel column of the axis
/// rectangle takes the shade of the period under its middle, the columns are painted into a
/// strip one hatch high, and that strip fills the rectangle. Only the periods on show are
/// looked at. A fill of each period's own would cost hundreds of fills, each of the full
/// height, at every drawing.
class PeriodShading : public QCPLayerable {
public:
    explicit PeriodShading(QCustomPlot* plot) : QCPLayerable(plot, QStringLiteral("background")) {}
    void setShades(std::vector<RecordShade> shades) { m_shades = std::move(shades); }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        painter->setAntialiasing(false);
    }
    void draw(QCPPainter* painter) override {
        const QRect area = mParentPlot->axisRect()->rect();
        if (m_shades.empty() || area.isEmpty())
            return;
        const QImage strip = shadedStrip(area, painter->device()->devicePixelRatioF());
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrushOrigin(area.topLeft());
        painter->fillRect(area, QBrush(strip));
        painter->restore();
    }

private:
    QImage shadedStrip(const QRect& area, qreal pixelRatio) const {
        QCPAxis* keys = mParentPlot->xAxis;
        QImage strip(QSize(area.width(), kRecordHatchHeight) * pixelRatio,
                     QImage::Format_ARGB32_Premultiplied);
        strip.setDevicePixelRatio(pixelRatio);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        const QBrush buy(kBuyShade);
        const QBrush sell(kSellShade, Qt::BDiagPattern);
        // The first shade that reaches into the rectangle.
        auto shade = std::lower_bound(
            m_shades.begin(), m_shades.end(), keys->pixelToCoord(area.left()),
            [](const RecordShade& s, double key) { return s.lastPoint + 0.5 < key; });
        int column = 0; // the first column of the strip not yet shaded
        for (; shade != m_shades.end() && column < area.width(); ++shade) {
            const int first = std::max(
                column, firstColumnFrom(keys->coordToPixel(shade->firstPoint - 0.5) - area.left()));
            const int end =
                std::min(area.width(),
                         firstColumnFrom(keys->coordToPixel(shade->lastPoint + 0.5) - area.left()));
            if (end <= first)
                continue; // narrower than a column: its neighbours' middles lie on either side
            painter.fillRect(QRect(first, 0, end - first, kRecordHatchHeight),
                             shade->buy ? buy : sell);
            column = end;
        }
        return strip;
    }

    std::vector<RecordShade> m_shades;
};

RecordChart::RecordChart(QWidget* parent)
    : QCustomPlot(parent), m_title(new QCPTextElement(this)), m_menu(new QMenu(this)),
      m_shading(new PeriodShading(this)) {
    // QCustomPlot queues a drawing of its own as it is made; this chart draws at its paints.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // Thousands of points a few pixels apart: plain lines draw many times faster.
    setNotAntialiasedElements(QCP::aePlottables);
    setBackground(Qt::white);
    plotLayout()->insertRow(0);
    QFont titleFont = font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    plotLayout()->addElement(0, 0, m_title);
    axisRect()->setAutoMargins(QCP::msTop | QCP::msBottom | QCP::msRight);
    axisRect()->setMargins(QMargins(kRecordLeftMargin, 0, 0, 0));
    legend->setVisible(true);
    legend->setFont(font());
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    new ChartExplorer(this, *this);

    auto* copy = m_menu->addAction(tr("&Copy Chart"));
    copy->setObjectName(QStringLiteral("copyChartAction"));
    connect(copy, &QAction::triggered, this, &RecordChart::copyToClipboard);
}

void RecordChart::draw(const QString& title, std::vector<QDate> dates,
                       const std::vector<RecordCurve>& curves, std::vector<RecordShade> shades,
                       const QLocale& locale) {
    m_titleText = title;
    m_title->setText(title);
    setAccessibleName(title);
    m_dates = std::move(dates);
    m_locale = locale;
    clearPlottables();
    clearItems();

    m_shading->setShades(std::move(shades));
    for (const RecordCurve& curve : curves) {
        QCPGraph* graph = addGraph();
        graph->setName(curve.name);
        graph->setPen(QPen(QBrush(curve.colour), 1, curve.style));
        // The points go to the graph as its data, already in order: nothing is copied or
        // sorted again.
        QVector<QCPGraphData> points(qsizetype(curve.values.size()));
        for (std::size_t i = 0; i < curve.values.size(); ++i)
            points[qsizetype(i)] = QCPGraphData(double(i + 1), curve.values[i]);
        auto data = QSharedPointer<QCPGraphDataContainer>::create();
        data->set(points, true);
        graph->setData(data);
    }
    fitLegend();
    showWholeHistory();
}

KeyRange RecordChart::shownKeys() const {
    return {xAxis->range().lower, xAxis->range().upper};
}

void RecordChart::showKeys(KeyRange keys) {
    if (m_dates.empty())
        return;
    const KeyRange shown = keptWithin(keys, wholeHistory(pointCount()));
    const bool moved = !(shown == shownKeys());
    xAxis->setRange(shown.lower, shown.upper);
    labelDates(shown);
    fitValues(shown);
    replotWhenPainted();
    if (moved)
        emit shownKeysChanged(shown);
}

int RecordChart::plotWidth() const {
    // The axis rect's own size is known only after a layout, which comes after this.
    return width() - kRecordLeftMargin - QFontMetrics(xAxis->tickLabelFont()).averageCharWidth();
}

int RecordChart::plotHeight() const {
    // Less the title's line and the date labels' line, each with its padding.
    return height() - 2 * QFontMetrics(m_title->font()).height() -
           2 * QFontMetrics(xAxis->tickLabelFont()).height();
}

void RecordChart::labelDates(KeyRange keys) {
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    const int first = std::max(1, int(std::ceil(keys.lower)));
    const int last = std::min(pointCount(), int(std::floor(keys.upper)));
    const auto stepFor = [&](int labels) { return std::max(1, (last - first + labels) / labels); };
    const auto label = [&](int point) {
        return shortDateText(m_dates[std::size_t(point - 1)], m_locale);
    };
    // As many as fit, judged by the widest of those the most labels would show.
    const QFontMetrics metrics(xAxis->tickLabelFont());
    int widest = 0;
    for (int point = first; point <= last; point += stepFor(kRecordLabels))
        widest = std::max(widest, metrics.horizontalAdvance(label(point)));
    const int step =
        stepFor(labelsThatFit(plotWidth(), widest + 2 * metrics.averageCharWidth(), kRecordLabels));
    for (int point = first; point <= last; point += step)
        ticker->addTick(point, label(point));
    xAxis->setTicker(ticker);
}

void RecordChart::fitValues(KeyRange keys) {
    QCPRange values;
    bool found = false;
    for (int i = 0; i < graphCount(); ++i) {
        bool inGraph = false;
        const QCPRange range =
            graph(i)->getValueRange(inGraph, QCP::sdBoth, QCPRange(keys.lower, keys.upper));
        if (inGraph)
            values = found ? QCPRange(std::min(values.lower, range.lower),
                                      std::max(values.upper, range.upper))
                           : range;
        found = found || inGraph;
    }
    if (!found)
        values = QCPRange(-1, 1);
    const double span = std::max(values.size(), 1e-9);
    yAxis->setRange(values.lower - span * 0.05, values.upper + span * 0.05);
    fitValueLabels();
}

void RecordChart::fitLegend() {
    // A legend taller than half the plot would hide the curves it names; the title names
    // them too.
    legend->setVisible(graphCount() > 0 &&
                       2 * legend->minimumOuterSizeHint().height() <= plotHeight());
}

void RecordChart::fitValueLabels() {
    // The ticker rounds to steps of 1, 2, 2.5 or 5, which can give half as many labels
    // again as asked for: each is given two lines.
    const int line = QFontMetrics(yAxis->tickLabelFont()).height();
    yAxis->ticker()->setTickCount(labelsThatFit(plotHeight(), 2 * line, kRecordValueLabels));
}

void RecordChart::zoomAbout(double key, double factor) {
    showKeys(zoomedAbout(shownKeys(), key, factor, wholeHistory(pointCount())));
}

void RecordChart::panBy(double points) {
    showKeys(pannedBy(shownKeys(), points, wholeHistory(pointCount())));
}

void RecordChart::showWholeHistory() {
    if (m_dates.empty()) {
        replotWhenPainted();
        return;
    }
    showKeys(wholeHistory(pointCount()));
}

void RecordChart::showPoints(int first, int last) {
    const double room = std::max(2.0, (last - first + 1) * 0.25);
    showKeys({first - 0.5 - room, last + 0.5 + room});
}

std::optional<DatedPart> RecordChart::shownPart() const {
    if (m_dates.empty() || shownKeys() == wholeHistory(pointCount()))
        return std::nullopt;
    return datedPart(shownKeys(), m_dates);
}

bool RecordChart::showPart(const DatedPart& part) {
    const std::optional<KeyRange> keys = partWithDates(part, m_dates);
    if (!keys)
        return false;
    showKeys(*keys);
    return true;
}

void RecordChart::replotWhenPainted() {
    m_replotDue = true;
    update();
}

void RecordChart::resizeEvent(QResizeEvent*) {
    setViewport(rect());
    if (!m_dates.empty()) {
        labelDates(shownKeys());
        fitValueLabels();
    }
    fitLegend();
    replotWhenPainted();
}

void RecordChart::paintEvent(QPaintEvent* event) {
    if (std::exchange(m_replotDue, false)) {
        fitPens();
        // Draws the layers now; the update it asks for paints them once more, unchanged.
        replot(rpQueuedRefresh);
    }
    QCustomPlot::paintEvent(event);
}

void RecordChart::fitPens() {
    // Where points are spread out a wider pen shows the curves better; where there are more
    // points on show than pixels across, the curve is a band either way, and one pixel
    // strokes it many times faster.
    const bool dense = shownKeys().span() > std::max(1, width() - kRecordLeftMargin);
    for (int i = 0; i < graphCount(); ++i) {
        QPen pen = graph(i)->pen();
        pen.setWidthF(dense ? 1.0 : kRecordSparsePenWidth);
        graph(i)->setPen(pen);
    }
}

void RecordChart::copyToClipboard() {
    QApplication::clipboard()->setPixmap(toPixmap());
}

void RecordChart::popupMenu(const QPoint& globalPosition) {
    m_menu->popup(globalPosition);
}

} // namespace qrx
