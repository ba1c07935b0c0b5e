#include "signals/SignalPanelRoutine.h"

#include "core/StatisticsColumns.h"
#include "forecast/DataSource.h"
#include "signals/SignalPanel.h"
#include "signals/SignalPanelView.h"
#include "signals/StopLevelRoutine.h"

#include <array>
#include <optional>

namespace qrx {

namespace {

constexpr int kAdviceColumnWidth = 3900;
constexpr int kAdviceRowHeight = 250;

struct NewestRow {
    QDate date;
    double close = 0;
    QString sign;
};

/// Date, Close and Sign of the current row, or nothing when one has no usable value.
std::optional<NewestRow> readNewestRow(const Recordset& rows) {
    const Value date = rows.value(QStringLiteral("Date"));
    const Value close = rows.value(QStringLiteral("Close"));
    const Value sign = rows.value(QStringLiteral("Sign"));
    if (date.kind() != Value::Kind::DateTime || close.isNull() || sign.isNull())
        return std::nullopt;
    NewestRow row;
    try {
        row.date = date.toDate();
        row.close = close.toDouble();
        row.sign = sign.toText();
    } catch (const DbError&) {
        return std::nullopt;
    }
    if (!row.date.isValid())
        return std::nullopt;
    return row;
}

// Every column gets the common width first and the wider ones theirs after the formats,
// the order in which the grids have always been laid out.
void layOutGrids(MarketKind window, SignalPanelView& view) {
    const auto& columns = statisticsColumns();
    const int common = columns[0].widthTwips;
    const int count = view.statisticsColumnCount();
    for (int column = 0; column < count; ++column)
        view.setStatisticsColumnWidth(column, common);
    // The stock windows' stored layouts carry no format on these columns.
    for (int column : fourDecimalColumns(window))
        view.setStatisticsNumberFormat(column, QLatin1String(kFourDecimalFormat));
    for (int column = 0; column < kStatisticsColumnCount; ++column) {
        if (columns[std::size_t(column)].widthTwips != common)
            view.setStatisticsColumnWidth(column, columns[std::size_t(column)].widthTwips);
    }
    view.setAdviceColumnWidth(0, kAdviceColumnWidth);
    view.setAdviceRowHeight(kAdviceRowHeight);
}

// The statistics grid first; one pass of events lets it paint before the advice grid and
// the chart, and another before the stop-level frame.
void showResults(SignalPanelView& view) {
    view.showStatisticsGrid();
    view.processPendingEvents();
    view.showAdviceGrid();
    view.drawChart();
    view.processPendingEvents();
    view.showStopLevelFrame();
}

} // namespace

SignalPanelOutcome showSignalPanel(DataSource& data1, const Database& session, qint16 id,
                                   MarketKind window, const QLocale& locale,
                                   SignalPanelView& view) {
    Recordset* rows = data1.recordset();
    if (!rows || !rows->isOpen())
        return SignalPanelOutcome::NoStatisticsRow;
    rows->moveLast();
    if (!rows->hasCurrentRow())
        return SignalPanelOutcome::NoStatisticsRow;
    const auto newest = readNewestRow(*rows);
    if (!newest)
        return SignalPanelOutcome::IncompleteRow;

    const SignalPanelTexts texts =
        signalPanelTexts(id, newest->date, newest->close, newest->sign, locale);
    view.setSignalFrameColour(texts.captionColourValue);
    view.setSignalFrameCaption(texts.signalCaption);
    view.setAdviceGridCaption(texts.nextSignalCaption);
    view.setPeriodCaption(texts.periodCaption);
    layOutGrids(window, view);
    showStopLevels(texts.signLetter, session, id, window, locale, view);
    showResults(view);
    return SignalPanelOutcome::Shown;
}

} // namespace qrx
