#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QStyledItemDelegate>

namespace qrx {

/// The points of a small curve of `values` (oldest first) spread over `box`: the first
/// at the left edge, the last at the right, the lowest value at the bottom and the highest
/// at the top; a flat curve runs through the middle. One value is a point in the middle.
QPolygonF sparklinePoints(const QList<double>& values, const QRectF& box);

/// Draws a cell's values (in the model's curve role) as a small line: green where the
/// last value is above the first, red where it is below, grey when level. The cell's text
/// stays for assistive technology and the clipboard; only the curve is drawn.
class NetProfitSparkline : public QStyledItemDelegate {
    Q_OBJECT
public:
    NetProfitSparkline(int curveRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_curveRole;
};

} // namespace qrx
