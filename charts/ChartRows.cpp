#include "charts/ChartRows.h"

#include "charts/ChartControl.h"
#include "core/TextFormats.h"
#include "forecast/Database.h"

namespace qrx {

namespace {

bool onRow(const Recordset* rows) {
    return rows && rows->isOpen() && rows->hasCurrentRow();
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
    if (!onRow(rows))
        return QString();
    const Value value = rows->value(QStringLiteral("Date"));
    if (value.kind() != Value::Kind::DateTime)
        return QString();
    return dayMonthLabel(value.toDate(), locale);
}

QDate chartDate(const Recordset* rows) {
    if (!onRow(rows))
        return QDate();
    const Value value = rows->value(QStringLiteral("Date"));
    return value.kind() == Value::Kind::DateTime ? value.toDate() : QDate();
}

void moveToNextRow(Recordset* rows) {
    if (rows && rows->isOpen() && !rows->eof())
        rows->moveNext();
}

void moveToFirstRow(Recordset* rows) {
    if (rows && rows->isOpen() && !rows->data()->rows.empty())
        rows->moveFirst();
}

std::optional<QString> instrumentName(Recordset& names, qint16 instrumentId) {
    names.seek(QStringLiteral("="), instrumentId);
    if (names.noMatch() || !names.hasCurrentRow())
        return std::nullopt;
    const Value name = names.value(QStringLiteral("Name"));
    return name.isNull() ? QString() : name.toText();
}

void clearChartPoints(ChartControl& chart) {
    chart.setProperty(ChartProperty::PointCount, 0);
    chart.setProperty(ChartProperty::Title, QString());
}

void loadValuesAndLabels(ChartControl& chart, Recordset* rows, const QString& column,
                         const QLocale& locale) {
    const int valueCount = chart.pointCount();
    for (int i = 0; i < valueCount; ++i) {
        chart.setProperty(ChartProperty::Value, chartValue(rows, column));
        moveToNextRow(rows);
    }

    moveToFirstRow(rows);
    chart.setProperty(ChartProperty::CurrentPoint, 1);
    const int labelCount = chart.pointCount();
    for (int i = 0; i < labelCount; ++i) {
        chart.setPointDate(chartDate(rows));
        chart.setProperty(ChartProperty::Label, chartDateLabel(rows, locale));
        moveToNextRow(rows);
    }
}

void setAxisAndPresentation(ChartControl& chart, qint32 rowCount) {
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
