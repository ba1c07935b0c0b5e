#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

namespace qrx {

class ChartControl;
class Recordset;

// Reading the rows that the chart routines load point by point. A missing result set or
// a result set standing past its last row reads as a gap, so a pass always stores exactly
// as many values and labels as the chart has points.

/// A column of the current row as a chart value: the number, or an invalid QVariant (a
/// gap) for Null, for a value that is no number, or when there is no current row.
QVariant chartValue(const Recordset* rows, const QString& column);

/// The current row's `Date` as "DD-MMM", or an empty text when there is none.
QString chartDateLabel(const Recordset* rows, const QLocale& locale);

/// Moves to the next row unless the result set already stands past its last one.
void moveToNextRow(Recordset* rows);

/// Moves to the first row when the result set has any.
void moveToFirstRow(Recordset* rows);

/// The two passes over the rows: one value of `column` per point, then, from the first row
/// again and the first point, one "DD-MMM" label per point. Each pass stores as many as
/// the point count read back from the chart.
void loadValuesAndLabels(ChartControl& chart, Recordset* rows, const QString& column,
                         const QLocale& locale);

/// The settings both charts make in the same order: grid style, label and tick spacing
/// (the row count / 15), legend, markers, zero line and line weight.
void setAxisAndPresentation(ChartControl& chart, qint32 rowCount);

/// The `Name` of the instrument's row in the names table, found by seeking its current
/// index ("IDIDX") for the id; nothing when the table has no row for the id.
std::optional<QString> instrumentName(Recordset& names, qint16 instrumentId);

/// Empties the chart's points and title, so that drawing it shows a blank area. Used when
/// the instrument has no name to title the chart with.
void clearChartPoints(ChartControl& chart);

} // namespace qrx
