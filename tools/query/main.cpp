// qrx-query <file> "<query text>": runs one query in the Jet dialect on a Jet file and
// prints its rows as CSV on standard output. Errors go to standard error, exit status 1.

#include "CsvWriter.h"
#include "forecast/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <optional>

namespace {

struct QueryArguments {
    QString file;
    QString queryText;
};

void printError(const QString& message) {
    std::fprintf(stderr, "qrx-query: %s\n", qPrintable(message));
}

/// The file and the query text, or empty after a mistake (reported on standard error,
/// with the exit status set). --help and --version print and end the program.
std::optional<QueryArguments> parseArguments(const QStringList& arguments, int* exitStatus) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs one query in the Jet SQL dialect on a forecast file (or any Jet 3 or 4\n"
        "file) and prints its rows as CSV on standard output: a header line of the column\n"
        "names, then one line per row. Errors go to standard error, with exit status 1."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to read."));
    parser.addPositionalArgument(QStringLiteral("query"),
                                 QStringLiteral("The query text, for example "
                                                "\"select * from IDname order by id\"."));
    *exitStatus = 1;
    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        printError(QStringLiteral("needs a file and a query text; see --help."));
        return std::nullopt;
    }
    *exitStatus = 0;
    return QueryArguments{positional.at(0), positional.at(1)};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qrx-query"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QRX_VERSION));
    int status = 0;
    const auto args = parseArguments(app.arguments(), &status);
    if (!args)
        return status;
    try {
        const auto database = qrx::Database::open(args->file);
        // Rows go out as SQLite finds them: a whole table is never held a second time.
        qrxquery::CsvWriter csv([](const QByteArray& chunk) {
            return std::fwrite(chunk.constData(), 1, std::size_t(chunk.size()), stdout) ==
                   std::size_t(chunk.size());
        });
        database->runQuery(args->queryText, csv);
        const bool written = csv.finish();
        if (!written || std::fflush(stdout) != 0) {
            printError(QStringLiteral("can't write the rows to standard output."));
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
}
