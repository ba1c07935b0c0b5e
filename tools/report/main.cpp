// qrx-report <file> [id ...]: the current signal of every instrument (or of the ids
// given) as the market windows show it, with its track record and risk, for a trader who
// follows all the networks at once and for scripts. See --help for the output and the
// exit status.

#include "BoardText.h"
#include "ChangesReport.h"
#include "JsonReport.h"
#include "RecordReport.h"
#include "SignalReport.h"
#include "marketsession/InstrumentFigures.h"
#include "marketsession/InstrumentRecord.h"
#include "marketsession/SignalBoardModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoSignal = 3;
constexpr int kExitUnreadInstrument = 4;
// --changes answers like diff: 0 the same signals, 1 some changed, more for trouble.
constexpr int kExitNoneChanged = 0;
constexpr int kExitSomeChanged = 1;
constexpr int kExitChangesUnread = 3;

const char* const kDescription =
    "Reports, for every instrument of a forecast file (QRX.ntw) in id order, or for the\n"
    "ids given (1 to 24, in the order given), the signal its market window shows, with\n"
    "how long it has stood, the stop levels and how this network's signals have fared.\n"
    "All figures come from the rows the market window reads (the instrument's statistics,\n"
    "oldest first).\n"
    "\n"
    "Output (the board, by default): one line per instrument, grouped by market window\n"
    "(Currencies (Cur), Indices (Indx), Stocks NYSE (Nyse1), Stocks Nasdaq (Nasdaq1)),\n"
    "with the id, the name, the signal (BUY blue, SELL red when standard output is a\n"
    "terminal and NO_COLOR is not set), the date the current signal period began (Since)\n"
    "and its age in trading days (Age, its number of rows), the close, the stop-profit and\n"
    "stop-loss levels with four decimals and the distance from the close to each in\n"
    "percent (To SP, To SL). \"-\" marks a missing figure; an instrument without a signal\n"
    "says why at the end of its line. Since is an ISO date; numbers follow the regional\n"
    "settings.\n"
    "\n"
    "With --full: one block per instrument with the window's exact texts, a blank line\n"
    "after each, one \"key: value\" line per key in this order:\n"
    "  id, name, date, status, colour, signal, next, period, line0, line1, line2, line3\n"
    "The value is everything after the first \": \", trailing blanks included (the captions\n"
    "end in a blank). date is the newest row's date. status is ok, no-rows (no statistics\n"
    "rows) or incomplete-row (the newest row lacks Date, Close or Sign); only ok has\n"
    "captions. colour is the signal caption's colour: blue for BUY, red for SELL. A line\n"
    "left empty by the window is empty here. Dates and numbers follow the regional\n"
    "settings, as in the program. With --tsv: a header line of the same keys, then one\n"
    "line per instrument, fields separated by tabs; tabs and line breaks inside a value\n"
    "become blanks.\n"
    "\n"
    "With --json: one object {\"instruments\": [...]}, one object per instrument with:\n"
    "  id            the instrument id\n"
    "  name          the name in the file's IDname table\n"
    "  window        the market window: Cur, Indx, Nyse1 or Nasdaq1\n"
    "  signal        BUY or SELL, as the window shows it\n"
    "  since         first date (ISO) of the current period: the newest run of rows with\n"
    "                one direction (BUY when Sign begins with \"B\", else SELL)\n"
    "  age_rows      rows in the current period (its age in trading days)\n"
    "  close         the newest row's Close\n"
    "  levels        the levels of the stop lines, four decimals: stop_profit,\n"
    "                profit_reentry, profit_far (lines 0 and 1), stop_loss, loss_reentry,\n"
    "                loss_far (lines 2 and 3)\n"
    "  texts         the window's exact texts: signal, next and period captions, and the\n"
    "                four stop lines (lines)\n"
    "  max_drawdown  the largest fall of NetProfit from its running peak (0 if none)\n"
    "  current_drawdown  the fall from the highest NetProfit to the newest one\n"
    "  record        the earlier periods in the current direction: periods, profitable\n"
    "                (result above 0) and mean_result; a period's result is NetProfit at\n"
    "                its last row minus NetProfit at the row before it (0 before the first)\n"
    "  track_record  the track record: periods (direction, first, last, trading_days,\n"
    "                close_before, close_at_end, result, result_percent, best, worst,\n"
    "                running_total, open), months (year, months January to December,\n"
    "                total), figures (net_result, holding, periods, profitable,\n"
    "                profitable_share, profit_factor, mean_win, mean_loss, expectancy,\n"
    "                longest_winning_streak, longest_losing_streak, deepest_drawdown,\n"
    "                deepest_drawdown_peak, deepest_drawdown_trough, recovery_days,\n"
    "                current_drawdown) and notes; the help file defines each\n"
    "Numbers are JSON numbers (close as stored; the drawdowns and mean_result to twelve\n"
    "significant digits); a missing value is null. Rows without a Date are left out of\n"
    "since, age_rows, the drawdowns and record; an instrument without such rows has null\n"
    "there. A row without a NetProfit keeps its place in its period, in record and\n"
    "track_record alike, is passed over by the drawdowns and counts as no change in a\n"
    "result. Dates in texts follow the regional settings.\n"
    "\n"
    "With --record ID: the track record of one instrument as its window copies it: a title\n"
    "line, notes on rows missing, then Periods, Months and years and Figures, each a\n"
    "header line and tab-separated rows.\n"
    "\n"
    "An instrument that can't be read is named on standard error and left out; the others\n"
    "are still reported.\n"
    "\n"
    "Exit status: 0 every instrument reported has its signal; 1 the file can't be read\n"
    "as a forecast file (nothing is reported); 2 wrong arguments (an id outside 1 to 24,\n"
    "two output forms); 3 the report was printed but at least one instrument has no\n"
    "signal (with --record: the instrument has no row with a Date; one whose rows all lack\n"
    "a NetProfit still has its periods); 4 the report was printed but at least one\n"
    "instrument couldn't be read.\n"
    "\n"
    "With --changes OLD NEW: how the signals changed from the forecast file OLD to NEW,\n"
    "as QUORAX tells it when NEW replaces OLD while it runs. One line per instrument that\n"
    "changed, in id order: the id, the name and the change, as the signal board's Change\n"
    "column says it: \"BUY → SELL\" (the signal turned), \"new BUY period\" (it turned and\n"
    "back), \"new BUY\" (no signal before), \"BUY → no signal\", \"stop profit reached\" or\n"
    "\"stop loss reached\" (NEW's newest close, dated after OLD's newest row, reached the\n"
    "level OLD gave for its period: for BUY the stop profit at or above, the stop loss at\n"
    "or below it, for SELL the other way round), several joined by \", \". Nothing is\n"
    "printed when none changed. With --json: {\"changes\": [...]}, one object per line\n"
    "with id, name, before and after (BUY, SELL or null), flipped, new_period,\n"
    "stop_reached (stop_profit, stop_loss or null) and text. An instrument that can't be\n"
    "read in either file is named on standard error and left out. Exit status: 0 no\n"
    "signal changed; 1 some changed; 2 wrong arguments; 3 a file can't be read as a\n"
    "forecast file (nothing is printed), or an instrument in one couldn't be.";

// Goes to standard error so that a script reading standard output gets nothing but the report. The
// message is passed as an argument, not as the format, so a percent sign in a path prints as it
// is.
void printError(const QString& message) {
    std::fprintf(stderr, "qrx-report: %s\n", qPrintable(message));
}

/// The ids asked for, or all 24; empty with a message when one is not an id.
std::optional<std::vector<qint16>> requestedIds(const QStringList& arguments) {
    std::vector<qint16> ids;
    if (arguments.isEmpty()) {
        for (const qrx::Instrument& instrument : qrx::instruments())
            ids.push_back(instrument.id);
        return ids;
    }
    // Order and repeats are kept: "7 3 3" reports instrument 7 once and then instrument 3 twice.
    // The first argument that is not an id ends the loop, so one message is printed even if
    // several are wrong.
    for (const QString& argument : arguments) {
        bool ok = false;
        const int id = argument.toInt(&ok);
        // The ok flag catches text such as "12a", for which toInt returns 0; the catalogue lookup
        // catches numbers that belong to no instrument, such as 25.
        if (!ok || !qrx::instrumentById(id)) {
            printError(QStringLiteral("\"%1\" is not an instrument id (1 to 24).").arg(argument));
            return std::nullopt;
        }
        ids.push_back(qint16(id));
    }
    return ids;
}

bool writeOut(const QString& text) {
    // The report is UTF-8 whatever the locale, while printError converts its messages to the local
    // encoding.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0;
}

// Colour is for a person at a terminal, never for a file or a pipe.
bool colourWanted() {
    // An empty NO_COLOR counts as not set. The terminal test looks at standard output, where the
    // report goes, so redirecting standard error does not change the colours.
    const char* noColour = std::getenv("NO_COLOR");
    return isatty(fileno(stdout)) == 1 && !(noColour && *noColour);
}

/// The database layer's messages name the file already; say it where one doesn't.
QString withPath(const QString& path, const QString& message) {
    // Looks for the path exactly as it was typed; a message that spells it differently gets the
    // prefix as well.
    return message.contains(path) ? message : path + QStringLiteral(": ") + message;
}

QString instrumentLabel(qint16 id) {
    const auto instrument = qrx::instrumentById(id);
    // The first arg call fills %1 with the id and the second fills %2 with the caption, giving
    // "instrument 5 (...)". The caption goes in last, so a percent sign in it can't be taken for a
    // place marker.
    return QStringLiteral("instrument %1 (%2)")
        .arg(id)
        .arg(QString::fromLatin1(instrument ? instrument->menuCaption : ""));
}

/// The file opened as a forecast session, or nothing after saying why.
std::shared_ptr<const qrx::ForecastSession> openForecast(const QString& path) {
    try {
        if (!QFileInfo(path).isFile())
            throw qrx::DbError(QStringLiteral("The forecast file %1 does not exist.").arg(path));
        return qrx::ForecastSession::open(path);
    } catch (const std::exception& error) {
        printError(withPath(path, QString::fromUtf8(error.what())));
        return nullptr;
    }
}

/// Every instrument of a file, each one that can't be read named on standard error;
/// `unread` is set when there is one.
std::vector<qrx::BoardInstrument>
boardOf(const std::shared_ptr<const qrx::ForecastSession>& session, const QString& path,
        bool& unread) {
    std::vector<qrx::BoardInstrument> board = qrx::readBoard(session, path, QLocale::system());
    for (const qrx::BoardInstrument& instrument : board)
        if (!instrument.failure.isEmpty()) {
            printError(path + QStringLiteral(": ") + instrumentLabel(instrument.figures.id) +
                       QStringLiteral(": ") + instrument.failure);
            unread = true;
        }
    return board;
}

int reportChanges(const QString& oldPath, const QString& newPath, bool json) {
    const auto oldSession = openForecast(oldPath);
    const auto newSession = oldSession ? openForecast(newPath) : nullptr;
    if (!oldSession || !newSession)
        return kExitChangesUnread;
    bool unread = false;
    const auto before = boardOf(oldSession, oldPath, unread);
    const auto after = boardOf(newSession, newPath, unread);
    const std::vector<qrx::SignalChange> changes = qrx::compareBoards(before, after);
    if (!writeOut(json ? qrxreport::changesJson(changes) : qrxreport::changesText(changes))) {
        printError(QStringLiteral("can't write the changes to standard output."));
        return kExitChangesUnread;
    }
    if (unread)
        return kExitChangesUnread;
    return changes.empty() ? kExitNoneChanged : kExitSomeChanged;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qrx-report"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QRX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption fullOption(
        QStringLiteral("full"),
        QStringLiteral("One block per instrument with the window's texts."));
    const QCommandLineOption tsvOption(QStringLiteral("tsv"),
                                       QStringLiteral("The blocks' keys as tab-separated lines."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("One JSON object with every figure."));
    const QCommandLineOption recordOption(
        QStringLiteral("record"),
        QStringLiteral("The track record of one instrument: its periods, months and figures."),
        QStringLiteral("ID"));
    const QCommandLineOption changesOption(
        QStringLiteral("changes"),
        QStringLiteral("How the signals changed from the file OLD to NEW (file: OLD, id: NEW)."));
    parser.addOptions({fullOption, tsvOption, jsonOption, recordOption, changesOption});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The forecast file."));
    parser.addPositionalArgument(QStringLiteral("id"), QStringLiteral("Instrument ids, 1 to 24."),
                                 QStringLiteral("[id ...]"));
    if (!parser.parse(app.arguments())) {
        printError(parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (int(parser.isSet(fullOption)) + int(parser.isSet(tsvOption)) +
            int(parser.isSet(jsonOption)) + int(parser.isSet(recordOption)) >
        1) {
        printError(
            QStringLiteral("--full, --tsv, --json and --record exclude each other; give one."));
        return kExitUsage;
    }

    QStringList positional = parser.positionalArguments();
    if (parser.isSet(changesOption)) {
        if (parser.isSet(fullOption) || parser.isSet(tsvOption) || parser.isSet(recordOption)) {
            printError(QStringLiteral(
                "--changes prints its lines or --json; not --full, --tsv or --record."));
            return kExitUsage;
        }
        if (positional.size() != 2) {
            printError(
                QStringLiteral("--changes takes two forecast files, OLD and NEW; see --help."));
            return kExitUsage;
        }
        return reportChanges(positional.at(0), positional.at(1), parser.isSet(jsonOption));
    }
    if (positional.isEmpty()) {
        printError(QStringLiteral("no forecast file given; see --help."));
        return kExitUsage;
    }
    const QString path = positional.takeFirst();
    if (parser.isSet(recordOption) && !positional.isEmpty()) {
        printError(QStringLiteral("--record takes its one id; give no others."));
        return kExitUsage;
    }
    const auto ids = requestedIds(
        parser.isSet(recordOption) ? QStringList{parser.value(recordOption)} : positional);
    if (!ids)
        return kExitUsage;

    const QLocale locale = QLocale::system();
    const std::shared_ptr<const qrx::ForecastSession> session = openForecast(path);
    if (!session)
        return kExitBadFile;

    if (parser.isSet(recordOption)) {
        try {
            const auto record = qrx::instrumentRecord(session, path, ids->front());
            if (!writeOut(qrxreport::recordText(record, locale))) {
                printError(QStringLiteral("can't write the report to standard output."));
                return kExitBadFile;
            }
            return record.rows.empty() ? kExitNoSignal : 0;
        } catch (const std::exception& error) {
            printError(path + QStringLiteral(": ") + instrumentLabel(ids->front()) +
                       QStringLiteral(": ") + QString::fromUtf8(error.what()));
            return kExitUnreadInstrument;
        }
    }

    // One instrument that can't be read must not cost the trader the other 23.
    std::vector<qrxreport::InstrumentReport> reports;
    std::vector<QString> records; // for --json
    bool unread = false;
    for (qint16 id : *ids) {
        try {
            if (parser.isSet(jsonOption)) {
                // The record of the rows the figures were summed from, not read again.
                qrx::InstrumentReading reading = qrx::readInstrument(session, path, id, locale);
                if (reading.figuresFailure)
                    std::rethrow_exception(reading.figuresFailure);
                records.push_back(qrxreport::recordJson(
                    qrx::instrumentRecord(std::move(reading.rows), id, reading.figures.name)));
                reports.push_back(std::move(reading.figures));
            } else {
                reports.push_back(qrxreport::reportInstrument(session, path, id, locale));
            }
        } catch (const std::exception& error) {
            printError(path + QStringLiteral(": ") + instrumentLabel(id) + QStringLiteral(": ") +
                       QString::fromUtf8(error.what()));
            unread = true;
        }
    }

    QString text;
    if (parser.isSet(fullOption))
        text = qrxreport::blockText(reports);
    else if (parser.isSet(tsvOption))
        text = qrxreport::tsvText(reports);
    else if (parser.isSet(jsonOption))
        text = qrxreport::jsonText(reports, records);
    else
        text = qrxreport::boardText(reports, locale, colourWanted());
    if (!writeOut(text)) {
        printError(QStringLiteral("can't write the report to standard output."));
        return kExitBadFile;
    }
    if (unread)
        return kExitUnreadInstrument;
    for (const auto& report : reports)
        if (report.outcome != qrx::SignalPanelOutcome::Shown)
            return kExitNoSignal;
    return 0;
}
