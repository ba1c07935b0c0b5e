/*
 * Feeds a chart control with points from a database result set, one row to a point. Values and
 * labels go in by two passes over the same rows, and the row helpers turn a missing set, the end
 * of the rows or an unsuitable value into a gap or an empty label. The control's point count, not
 * the number of rows, ends each pass, so it must be set beforehand.
 */
#include "charts/ChartRows.h"

#include "charts/ChartControl.h"
#include "core/TextFormats.h"
#include "forecast/Database.h"

namespace qrx {

namespace {

bool onRow(const Recordset* rows) {
    return rows && rows->isOpen() && rows->hasCurrentRow();
}

/// The current row's date; none off the rows or where `Date` holds no date.
std::optional<QDate> rowDate(const Recordset* rows) {
    if (!onRow(rows))
        return std::nullopt;
    const Value value = rows->value(QStringLiteral("Date"));
    if (value.kind() != Value::Kind::DateTime)
        return std::nullopt;
    return value.toDate();
}

} // namespace

QVariant chartValue(const Recordset* rows, const QString& column) {
    if (!onRow(rows))
        return QVariant();
    const Value value = rows->value(column);
    if (value.isNumeric())
        return value.toDouble();
    return QVariant();
}

QString chartDateLabel(const Recordset* rows, const QLocale& locale) {
    const std::optional<QDate> date = rowDate(rows);
    return date ? dayMonthLabel(*date, locale) : QString();
}

void moveToNextRow(Recordset* rows) {
    if (rows && rows->isOpen() && !rows->eof())
        rows->moveNext();
}

void moveToFirstRow(Recordset* rows) {
    // Tests the stored rows, not the current one, since a pass may have left the set past its end.
    if (rows && rows->isOpen() && !rows->data()->rows.empty())
        rows->moveFirst();
}

std::optional<QString> instrumentName(Recordset& names, qint16 instrumentId) {
    // The seek moves the current row of `names`.
    names.seek(QStringLiteral("="), instrumentId);
    if (names.noMatch() || !names.hasCurrentRow())
        return std::nullopt;
    const Value name = names.value(QStringLiteral("Name"));
    // A Null name gives an empty text, which stays distinct from an id without a row.
    return name.isNull() ? QString() : name.toText();
}

void clearChartPoints(ChartControl& chart) {
    chart.setProperty(ChartProperty::PointCount, 0);
    chart.setProperty(ChartProperty::Title, QString());
}

void loadValuesAndLabels(ChartControl& chart, Recordset* rows, const QString& column,
                         const QLocale& locale) {
    // This pass starts at the row and point the caller left current, and relies on AutoInc to step
    // the points. With 5 points and 3 rows, points 4 and 5 become gaps.
    const int valueCount = chart.pointCount();
    for (int i = 0; i < valueCount; ++i) {
        chart.setProperty(ChartProperty::Value, chartValue(rows, column));
        moveToNextRow(rows);
    }

    moveToFirstRow(rows);
    chart.setProperty(ChartProperty::CurrentPoint, 1);
    const int labelCount = chart.pointCount();
    for (int i = 0; i < labelCount; ++i) {
        const std::optional<QDate> date = rowDate(rows);
        // Comes before the label, because storing that moves the current point on.
        chart.setPointDate(date.value_or(QDate()));
        chart.setProperty(ChartProperty::Label, date ? dayMonthLabel(*date, locale) : QString());
        moveToNextRow(rows);
    }
}

void setAxisAndPresentation(ChartControl& chart, qint32 rowCount) {
    // Dividing by 15.0 keeps the fraction: 40 rows give 2.67, not 2.
    const double spacing = rowCount / 15.0;
    chart.setProperty(ChartProperty::GridStyle, 1);
    chart.setProperty(ChartProperty::LabelEvery, spacing);
    chart.setProperty(ChartProperty::TickEvery, spacing);
    chart.setProperty(ChartProperty::LegendStyle, 0);
    chart.setProperty(ChartProperty::MarkerStyle, 0);
    chart.setProperty(ChartProperty::ZeroLine, 1);
    chart.setProperty(ChartProperty::ThickLines, 1);
}

} // namespace qrx
