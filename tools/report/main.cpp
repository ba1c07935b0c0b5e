// qrx-report <file> [id ...]: the current signal of every instrument (or of the ids
// given) as the market windows show it, for checking a forecast file at a glance and for
// scripts. See --help for the output and the exit status.

#include "SignalReport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoSignal = 3;

const char* const kDescription =
    "Prints, for every instrument of a forecast file (QRX.ntw) in id order, or for the ids\n"
    "given (1 to 24, in the order given), the texts its market window shows: the signal\n"
    "caption, the next-signal caption, the period caption and the four stop-level lines,\n"
    "with the instrument's id and name and the date of its newest row. Dates and numbers\n"
    "follow the system's regional settings, as in the program.\n"
    "\n"
    "Output: one block per instrument, a blank line after each, with one \"key: value\"\n"
    "line per key in this order:\n"
    "  id, name, date, status, colour, signal, next, period, line0, line1, line2, line3\n"
    "The value is everything after the first \": \", trailing blanks included (the captions\n"
    "end in a blank). status is ok, no-rows (the instrument has no statistics rows) or\n"
    "incomplete-row (its newest row lacks Date, Close or Sign); only ok has captions.\n"
    "colour is the signal caption's colour: blue for BUY, red for SELL. A line left empty\n"
    "by the window is empty here. With --tsv: a header line of the keys, then one line\n"
    "per instrument, fields separated by tabs. Tabs and line breaks inside a name become\n"
    "blanks.\n"
    "\n"
    "Exit status: 0 every instrument reported has its signal; 1 the file can't be read\n"
    "as a forecast file; 2 wrong arguments (an id outside 1 to 24); 3 the report was\n"
    "printed but at least one instrument has no signal.";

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
    for (const QString& argument : arguments) {
        bool ok = false;
        const int id = argument.toInt(&ok);
        if (!ok || !qrx::instrumentById(id)) {
            printError(QStringLiteral("\"%1\" is not an instrument id (1 to 24).").arg(argument));
            return std::nullopt;
        }
        ids.push_back(qint16(id));
    }
    return ids;
}

bool writeOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0;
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
    const QCommandLineOption tsvOption(QStringLiteral("tsv"),
                                       QStringLiteral("Tab-separated lines instead of blocks."));
    parser.addOption(tsvOption);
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

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        printError(QStringLiteral("no forecast file given; see --help."));
        return kExitUsage;
    }
    const QString path = positional.takeFirst();
    const auto ids = requestedIds(positional);
    if (!ids)
        return kExitUsage;

    const QLocale locale = QLocale::system();
    std::vector<qrxreport::InstrumentReport> reports;
    try {
        if (!QFileInfo(path).isFile())
            throw qrx::DbError(QStringLiteral("The forecast file %1 does not exist.").arg(path));
        const auto session = qrx::ForecastSession::open(path);
        for (qint16 id : *ids)
            reports.push_back(qrxreport::reportInstrument(session, path, id, locale));
    } catch (const std::exception& error) {
        // The database layer's messages name the file already; say it where one doesn't.
        const QString message = QString::fromUtf8(error.what());
        printError(message.contains(path) ? message : path + QStringLiteral(": ") + message);
        return kExitBadFile;
    }

    const QString text =
        parser.isSet(tsvOption) ? qrxreport::tsvText(reports) : qrxreport::blockText(reports);
    if (!writeOut(text)) {
        printError(QStringLiteral("can't write the report to standard output."));
        return kExitBadFile;
    }
    for (const auto& report : reports)
        if (report.outcome != qrx::SignalPanelOutcome::Shown)
            return kExitNoSignal;
    return 0;
}
