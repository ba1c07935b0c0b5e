#include "market/NetProfitSparkline.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace qrx {

namespace {

const QColor kRising(0, 128, 0);
const QColor kFalling(192, 0, 0);
const QColor kLevel(96, 96, 96);

// Wide enough for a quarter's trading days to read as a curve, in widths of a digit.
constexpr int kCurveDigits = 12;

} // namespace

QPolygonF sparklinePoints(const QList<double>& values, const QRectF& box) {
    QPolygonF points;
    if (values.isEmpty() || box.isEmpty())
        return points;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double span = *high - *low;
    const qsizetype last = values.size() - 1;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double x = last == 0 ? box.center().x() : box.left() + box.width() * i / last;
        const double y =
            span == 0 ? box.center().y() : box.bottom() - box.height() * (values[i] - *low) / span;
        points << QPointF(x, y);
    }
    return points;
}

NetProfitSparkline::NetProfitSparkline(int curveRole, QObject* parent)
    : QStyledItemDelegate(parent), m_curveRole(curveRole) {}

void NetProfitSparkline::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The cell's background, selection and focus as any other cell, without its text.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);

    const QList<double> values = index.data(m_curveRole).value<QList<double>>();
    if (values.isEmpty())
        return;
    const int margin = std::max(2, option.fontMetrics.height() / 5);
    const QRectF box = QRectF(option.rect).adjusted(margin, margin, -margin, -margin);
    const QPolygonF points = sparklinePoints(values, box);
    const QColor colour = values.back() > values.front()   ? kRising
                          : values.back() < values.front() ? kFalling
                                                           : kLevel;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.25));
    if (points.size() == 1)
        painter->drawEllipse(points.front(), 1.5, 1.5);
    else
        painter->drawPolyline(points);
    painter->restore();
}

QSize NetProfitSparkline::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(option.fontMetrics.horizontalAdvance(QLatin1Char('0')) * kCurveDigits);
    return size;
}

} // namespace qrx
