#include "BoardText.h"

#include "core/TextFormats.h"
#include "marketsession/SignalBoardModel.h"

#include <array>

namespace qrxreport {

namespace {

using qrx::SignalBoardModel;

const QString kMissing = QStringLiteral("-");
const QString kBlue = QStringLiteral("\x1b[34m");
const QString kRed = QStringLiteral("\x1b[31m");
const QString kPlain = QStringLiteral("\x1b[0m");

enum class Align { Left, Right };

struct Column {
    QString title;
    Align align;
};

// The id, then the program's board's columns from the instrument to the stop loss's
// distance, titled as the board titles them; the board's Change column compares two files,
// which a report of one file has no second for.
constexpr std::array<int, 9> kBoardColumns{
    SignalBoardModel::InstrumentColumn,   SignalBoardModel::SignalColumn,
    SignalBoardModel::SinceColumn,        SignalBoardModel::AgeColumn,
    SignalBoardModel::CloseColumn,        SignalBoardModel::StopProfitColumn,
    SignalBoardModel::ToStopProfitColumn, SignalBoardModel::StopLossColumn,
    SignalBoardModel::ToStopLossColumn};
constexpr int kSignalColumn = 2;

std::array<Column, 1 + kBoardColumns.size()> reportColumns() {
    std::array<Column, 1 + kBoardColumns.size()> columns;
    columns[0] = {QStringLiteral("ID"), Align::Right};
    for (std::size_t i = 0; i < kBoardColumns.size(); ++i) {
        const int board = kBoardColumns[i];
        const bool text = board == SignalBoardModel::InstrumentColumn ||
                          board == SignalBoardModel::SignalColumn ||
                          board == SignalBoardModel::SinceColumn;
        columns[1 + i] = {qrx::boardColumnTitle(board), text ? Align::Left : Align::Right};
    }
    return columns;
}

const std::array<Column, 1 + kBoardColumns.size()> kColumns = reportColumns();

QString percentText(std::optional<double> percent, const QLocale& locale) {
    const QString text = qrx::signedPercentText(percent, locale);
    return text.isEmpty() ? kMissing : text;
}

QString levelText(std::optional<double> level, const QLocale& locale) {
    return level ? qrx::formatFourDecimals(*level, locale) : kMissing;
}

QStringList cells(const InstrumentReport& report, const QLocale& locale) {
    QStringList row(int(kColumns.size()), kMissing);
    row[0] = QString::number(report.id);
    row[1] = oneLineText(displayName(report));
    if (report.signal)
        row[kSignalColumn] = qrx::signalWord(*report.signal);
    if (report.track) {
        row[3] = report.track->since.toString(Qt::ISODate);
        row[4] = QString::number(report.track->ageRows);
    }
    row[5] = levelText(report.close, locale);
    const auto stopProfit = qrx::stopProfitLevel(report);
    const auto stopLoss = qrx::stopLossLevel(report);
    row[6] = levelText(stopProfit, locale);
    row[7] = percentText(qrx::distancePercent(report.close, stopProfit), locale);
    row[8] = levelText(stopLoss, locale);
    row[9] = percentText(qrx::distancePercent(report.close, stopLoss), locale);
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

/// The terminal colour of a report's signal, as the signal panel colours it; none without.
QString signalColour(const InstrumentReport& report) {
    if (!report.signal)
        return QString();
    return *report.signal == qrx::SignalDirection::Buy ? kBlue : kRed;
}

/// A line of cells; `signalStart` (a colour code, or nothing) goes before the signal.
QString lineText(const QStringList& row, const std::array<int, 10>& widths,
                 const QString& signalStart) {
    QString line;
    for (std::size_t column = 0; column < kColumns.size(); ++column) {
        if (column > 0)
            line += QStringLiteral("  ");
        QString cell = padded(row[int(column)], widths[column], kColumns[column].align);
        const QString start = column == kSignalColumn ? signalStart : QString();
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
    for (qrx::MarketKind window : qrx::kMarketWindows) {
        bool headed = false;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            if (reports[i].window != window)
                continue;
            if (!headed) {
                text += QString::fromLatin1(qrx::groupMenu(window).caption) + QStringLiteral(" (") +
                        qrx::marketObjectName(window) + QStringLiteral(")\n");
                text +=
                    withoutTrailingBlanks(lineText(titles, widths, QString())) + QLatin1Char('\n');
                headed = true;
            }
            QString line = lineText(rows[i], widths, colour ? signalColour(reports[i]) : QString());
            const QString note = qrx::outcomeNote(reports[i].outcome);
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
