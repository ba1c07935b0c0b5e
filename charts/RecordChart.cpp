#include "charts/RecordChart.h"

#include "core/TextFormats.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qrx {

namespace {

constexpr double kRecordWheelZoom = 0.8;
constexpr double kRecordKeyPan = 0.2;
// About this many dates stand along the axis, whatever the part on show.
constexpr int kRecordLabels = 8;
// Both charts leave this much room left of their axes, so that their dates line up.
constexpr int kRecordLeftMargin = 80;

const QColor kBuyShade(0, 90, 220, 40);
const QColor kSellShade(220, 40, 0, 90);

} // namespace

/// The periods' shades behind the curves, drawn in one pass: hundreds of items of their own
/// would each be laid out and clipped at every drawing.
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
        QCPAxis* keys = mParentPlot->xAxis;
        painter->save();
        painter->setClipRect(area);
        painter->setPen(Qt::NoPen);
        for (const RecordShade& shade : m_shades) {
            const double left = keys->coordToPixel(shade.firstPoint - 0.5);
            const double right = keys->coordToPixel(shade.lastPoint + 0.5);
            if (right < area.left() || left > area.right())
                continue;
            painter->fillRect(QRectF(left, area.top(), right - left, area.height()),
                              shade.buy ? QBrush(kBuyShade) : QBrush(kSellShade, Qt::BDiagPattern));
        }
        painter->restore();
    }

private:
    std::vector<RecordShade> m_shades;
};

RecordChart::RecordChart(QWidget* parent)
    : QCustomPlot(parent), m_title(new QCPTextElement(this)), m_menu(new QMenu(this)),
      m_shading(new PeriodShading(this)) {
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

    auto* copy = m_menu->addAction(tr("&Copy Chart"));
    copy->setObjectName(QStringLiteral("copyChartAction"));
    connect(copy, &QAction::triggered, this, &RecordChart::copyToClipboard);
}

void RecordChart::draw(const QString& title, const std::vector<QDate>& dates,
                       const std::vector<RecordCurve>& curves,
                       const std::vector<RecordShade>& shades, const QLocale& locale) {
    m_titleText = title;
    m_title->setText(title);
    setAccessibleName(title);
    m_dates = dates;
    m_locale = locale;
    m_values.clear();
    clearPlottables();
    clearItems();

    QVector<double> keys(qsizetype(dates.size()));
    for (std::size_t i = 0; i < dates.size(); ++i)
        keys[qsizetype(i)] = double(i + 1);
    m_shading->setShades(shades);
    for (const RecordCurve& curve : curves) {
        QCPGraph* graph = addGraph();
        graph->setName(curve.name);
        graph->setPen(QPen(QBrush(curve.colour), 1.5, curve.style));
        QVector<double> values(curve.values.begin(), curve.values.end());
        graph->setData(keys, values, true);
        m_values.push_back(curve.values);
    }
    legend->setVisible(!curves.empty());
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
    replot();
    if (moved)
        emit shownKeysChanged(shown);
}

void RecordChart::labelDates(KeyRange keys) {
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    const int first = std::max(1, int(std::ceil(keys.lower)));
    const int last = std::min(pointCount(), int(std::floor(keys.upper)));
    const int step = std::max(1, (last - first + 1) / kRecordLabels);
    for (int point = first; point <= last; point += step)
        ticker->addTick(point, shortDateText(m_dates[std::size_t(point - 1)], m_locale));
    xAxis->setTicker(ticker);
}

void RecordChart::fitValues(KeyRange keys) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const int first = std::max(1, int(std::ceil(keys.lower)));
    const int last = std::min(pointCount(), int(std::floor(keys.upper)));
    for (const auto& values : m_values)
        for (int point = first; point <= last; ++point) {
            const double value = values[std::size_t(point - 1)];
            if (std::isfinite(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
    if (!std::isfinite(low)) {
        low = -1;
        high = 1;
    }
    const double span = std::max(high - low, 1e-9);
    yAxis->setRange(low - span * 0.05, high + span * 0.05);
}

void RecordChart::zoomAbout(double key, double factor) {
    showKeys(zoomedAbout(shownKeys(), key, factor, wholeHistory(pointCount())));
}

void RecordChart::panBy(double points) {
    showKeys(pannedBy(shownKeys(), points, wholeHistory(pointCount())));
}

void RecordChart::showWholeHistory() {
    if (m_dates.empty()) {
        replot();
        return;
    }
    showKeys(wholeHistory(pointCount()));
}

void RecordChart::showPoints(int first, int last) {
    const double room = std::max(2.0, (last - first + 1) * 0.25);
    showKeys({first - 0.5 - room, last + 0.5 + room});
}

void RecordChart::copyToClipboard() {
    QApplication::clipboard()->setPixmap(toPixmap());
}

void RecordChart::popupMenu(const QPoint& globalPosition) {
    m_menu->popup(globalPosition);
}

void RecordChart::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu(event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center())
                                                             : event->globalPos());
    event->accept();
}

void RecordChart::wheelEvent(QWheelEvent* event) {
    const QPoint position = event->position().toPoint();
    const double notches = event->angleDelta().y() / 120.0;
    if (!m_dates.empty() && notches != 0 && axisRect()->rect().contains(position))
        zoomAbout(xAxis->pixelToCoord(position.x()), std::pow(kRecordWheelZoom, notches));
    event->accept();
}

void RecordChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->position().toPoint();
    QCustomPlot::mousePressEvent(event);
}

void RecordChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (m_dragFrom && (event->buttons() & Qt::LeftButton)) {
        const double moved =
            xAxis->pixelToCoord(m_dragFrom->x()) - xAxis->pixelToCoord(position.x());
        m_dragFrom = position;
        panBy(moved);
    }
    QCustomPlot::mouseMoveEvent(event);
}

void RecordChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragFrom.reset();
    QCustomPlot::mouseReleaseEvent(event);
}

void RecordChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        showWholeHistory();
    QCustomPlot::mouseDoubleClickEvent(event);
}

void RecordChart::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        popupMenu(mapToGlobal(rect().center()));
        event->accept();
        return;
    }
    // "+" on the main keyboard comes with Shift.
    if (m_dates.empty() || event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QCustomPlot::keyPressEvent(event);
        return;
    }
    const KeyRange keys = shownKeys();
    const double middle = (keys.lower + keys.upper) / 2;
    switch (event->key()) {
    case Qt::Key_Home:
        showWholeHistory();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomAbout(middle, kRecordWheelZoom);
        break;
    case Qt::Key_Minus:
        zoomAbout(middle, 1 / kRecordWheelZoom);
        break;
    case Qt::Key_Left:
        panBy(-keys.span() * kRecordKeyPan);
        break;
    case Qt::Key_Right:
        panBy(keys.span() * kRecordKeyPan);
        break;
    default:
        QCustomPlot::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace qrx
