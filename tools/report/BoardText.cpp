#include "BoardText.h"

#include "core/TextFormats.h"

#include <array>
#include <cmath>

namespace qrxreport {

namespace {

constexpr qrx::MarketKind kWindowOrder[] = {qrx::MarketKind::Cur, qrx::MarketKind::Indx,
                                            qrx::MarketKind::Nyse1, qrx::MarketKind::Nasdaq1};

const QString kMissing = QStringLiteral("-");
const QString kBlue = QStringLiteral("\x1b[34m");
const QString kRed = QStringLiteral("\x1b[31m");
const QString kPlain = QStringLiteral("\x1b[0m");

enum class Align { Left, Right };

struct Column {
    QString title;
    Align align;
};

// id, instrument, signal, since, age, close, stop profit, to SP, stop loss, to SL
const std::array<Column, 10> kColumns = {{{QStringLiteral("ID"), Align::Right},
                                          {QStringLiteral("Instrument"), Align::Left},
                                          {QStringLiteral("Signal"), Align::Left},
                                          {QStringLiteral("Since"), Align::Left},
                                          {QStringLiteral("Age"), Align::Right},
                                          {QStringLiteral("Close"), Align::Right},
                                          {QStringLiteral("Stop profit"), Align::Right},
                                          {QStringLiteral("To SP"), Align::Right},
                                          {QStringLiteral("Stop loss"), Align::Right},
                                          {QStringLiteral("To SL"), Align::Right}}};
constexpr int kSignalColumn = 2;

QString percentText(std::optional<double> percent, const QLocale& locale) {
    const QString text = qrx::signedPercentText(percent, locale);
    return text.isEmpty() ? kMissing : text;
}

QString noteText(const InstrumentReport& report) {
    switch (report.outcome) {
    case qrx::SignalPanelOutcome::Shown:
        return QString();
    case qrx::SignalPanelOutcome::NoStatisticsRow:
        return QStringLiteral("no rows");
    case qrx::SignalPanelOutcome::IncompleteRow:
        return QStringLiteral("newest row lacks Date, Close or Sign");
    }
    return QString();
}

QStringList cells(const InstrumentReport& report, const QLocale& locale) {
    QStringList row(int(kColumns.size()), kMissing);
    row[0] = QString::number(report.id);
    row[1] = oneLineText(displayName(report));
    if (report.signal)
        row[2] = *report.signal == qrx::SignalDirection::Buy ? QStringLiteral("BUY")
                                                             : QStringLiteral("SELL");
    if (report.track) {
        row[3] = report.track->since.toString(Qt::ISODate);
        row[4] = QString::number(report.track->ageRows);
    }
    if (report.close)
        row[5] = qrx::formatFourDecimals(*report.close, locale);
    if (report.levels) {
        const double stopProfit = report.levels->profit.stop.toDouble();
        row[6] = qrx::formatFourDecimals(stopProfit, locale);
        if (report.close)
            row[7] = percentText(distancePercent(*report.close, stopProfit), locale);
        if (!onlyStopProfit(*report.levels)) {
            const double stopLoss = report.levels->loss.stop.toDouble();
            row[8] = qrx::formatFourDecimals(stopLoss, locale);
            if (report.close)
                row[9] = percentText(distancePercent(*report.close, stopLoss), locale);
        }
    }
    return row;
}

QString withoutTrailingBlanks(QString line) {
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

QString padded(const QString& text, int width, Align align) {
    return align == Align::Left ? text.leftJustified(width) : text.rightJustified(width);
}

QString signalColour(const QString& signal) {
    if (signal == QLatin1String("BUY"))
        return kBlue;
    if (signal == QLatin1String("SELL"))
        return kRed;
    return QString();
}

QString lineText(const QStringList& row, const std::array<int, 10>& widths, bool colour) {
    QString line;
    for (std::size_t column = 0; column < kColumns.size(); ++column) {
        if (column > 0)
            line += QStringLiteral("  ");
        QString cell = padded(row[int(column)], widths[column], kColumns[column].align);
        const QString start =
            colour && column == kSignalColumn ? signalColour(row[int(column)]) : QString();
        if (!start.isEmpty())
            cell = start + row[int(column)] + kPlain + cell.mid(row[int(column)].size());
        line += cell;
    }
    return line;
}

} // namespace

QString boardText(const std::vector<InstrumentReport>& reports, const QLocale& locale,
                  bool colour) {
    // One set of widths for the whole board, so that the groups line up.
    std::vector<QStringList> rows;
    std::array<int, 10> widths{};
    for (std::size_t column = 0; column < kColumns.size(); ++column)
        widths[column] = int(kColumns[column].title.size());
    for (const InstrumentReport& report : reports) {
        rows.push_back(cells(report, locale));
        for (std::size_t column = 0; column < kColumns.size(); ++column)
            widths[column] = std::max(widths[column], int(rows.back()[int(column)].size()));
    }
    QStringList titles;
    for (const Column& column : kColumns)
        titles << column.title;

    QString text;
    for (qrx::MarketKind window : kWindowOrder) {
        bool headed = false;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            if (reports[i].window != window)
                continue;
            if (!headed) {
                text += QString::fromLatin1(qrx::groupMenu(window).caption) + QStringLiteral(" (") +
                        qrx::marketObjectName(window) + QStringLiteral(")\n");
                text += withoutTrailingBlanks(lineText(titles, widths, false)) + QLatin1Char('\n');
                headed = true;
            }
            QString line = lineText(rows[i], widths, colour);
            const QString note = noteText(reports[i]);
            if (!note.isEmpty())
                line += QStringLiteral("  ") + note;
            text += withoutTrailingBlanks(line) + QLatin1Char('\n');
        }
        if (headed)
            text += QLatin1Char('\n');
    }
    return text;
}

} // namespace qrxreport
