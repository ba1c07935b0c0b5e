// qrx-demo: writes a demo forecast file.
//
//   qrx-demo --output PATH [--seed N] [--today YYYY-MM-DD] [--days-old N | --future]
//            [--forecast-version TEXT] [--large | --rows N]
//
// Errors go to standard error, with exit status 1.

#include "tools/demo/DemoForecast.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>

namespace {

// A mistake on the command line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the command line settles. Options not given leave the defaults of DemoOptions in place.
struct Arguments {
    QString output;
    forecastwriter::DemoOptions demo;
};

// Reads the whole text as a decimal number and refuses what doesn't fit T. "many" fails in
// toLongLong; 3000000000 is read but is above the largest int, so --rows refuses it. The option's
// name is passed in only for the message.
template <typename T> T wholeNumber(const QString& text, const QString& option) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < qlonglong(std::numeric_limits<T>::min()) ||
        qulonglong(value) > qulonglong(std::numeric_limits<T>::max()))
        throw UsageError(QStringLiteral("--%1 needs a whole number, not \"%2\"")
                             .arg(option, text)
                             .toStdString());
    return T(value);
}

/// The options of the file to write. --help and --version print and end the program.
Arguments parseArguments(const QStringList& arguments) {
    // parse() is used and not process(), because process() would print its own message and end the
    // program on a mistake. Here mistakes become a UsageError that main reports in one format.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a demo forecast file: 24 instruments with a simulated trading record of\n"
        "about three years of trading days ending today, their advice, names and version."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("The forecast file to write (required)."),
                                    QStringLiteral("path"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the simulated record (default 1)."),
                                  QStringLiteral("n"));
    const QCommandLineOption today(QStringLiteral("today"),
                                   QStringLiteral("The day taken as today (default: the "
                                                  "system date)."),
                                   QStringLiteral("yyyy-mm-dd"));
    const QCommandLineOption daysOld(QStringLiteral("days-old"),
                                     QStringLiteral("The newest row lies n days before today."),
                                     QStringLiteral("n"));
    const QCommandLineOption future(QStringLiteral("future"),
                                    QStringLiteral("The newest row is dated tomorrow."));
    const QCommandLineOption forecastVersion(
        QStringLiteral("forecast-version"),
        QStringLiteral("VerNo of the Version table (default 1.000)."), QStringLiteral("text"));
    const QCommandLineOption large(QStringLiteral("large"),
                                   QStringLiteral("Ten years of history instead of three."));
    const QCommandLineOption rows(QStringLiteral("rows"),
                                  QStringLiteral("Exactly n rows per instrument (small files "
                                                 "for tests)."),
                                  QStringLiteral("n"));
    // The parser has to know the options before parse(), or it would report them as unknown.
    parser.addOptions({output, seed, today, daysOld, future, forecastVersion, large, rows});

    // Fails on an unknown option or one that lacks its value, such as a final --output.
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText().toStdString());
    // parse() doesn't act on help or version by itself. Both are handled before the checks below,
    // so --help works without --output; the calls end the program and don't return.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // The tool takes options only, so a stray word is refused instead of being silently ignored.
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("unexpected argument \"%1\"")
                             .arg(parser.positionalArguments().first())
                             .toStdString());

    Arguments args;
    args.output = parser.value(output);
    // value() is empty for an option that was not given, so this one test covers both a missing
    // and an empty path.
    if (args.output.isEmpty())
        throw UsageError("--output PATH is required");
    if (parser.isSet(seed))
        args.demo.seed = wholeNumber<std::uint64_t>(parser.value(seed), seed.names().first());
    QDate todayDate = QDate::currentDate();
    if (parser.isSet(today)) {
        // An impossible date such as 2024-13-01 comes back as an invalid QDate, which would spoil
        // all date arithmetic after it.
        todayDate = QDate::fromString(parser.value(today), Qt::ISODate);
        if (!todayDate.isValid())
            throw UsageError("--today needs a date as YYYY-MM-DD, not \"" +
                             parser.value(today).toStdString() + "\"");
    }
    // Stays 0 without --days-old, which dates the newest row today.
    int daysBeforeToday = 0;
    if (parser.isSet(daysOld)) {
        daysBeforeToday = wholeNumber<int>(parser.value(daysOld), daysOld.names().first());
        if (daysBeforeToday < 0)
            throw UsageError("--days-old can't be negative");
        // Tested inside this branch because the clash needs --days-old to be set as well. The
        // number is read first, so a bad number is reported before the clash.
        if (parser.isSet(future))
            throw UsageError("--future and --days-old exclude each other");
    }
    // The text is passed on as given, with no check of its form. The command line can't ask for a
    // Null version; that is left to code that sets verNo itself.
    if (parser.isSet(forecastVersion))
        args.demo.verNo = parser.value(forecastVersion).toStdString();
    if (parser.isSet(large))
        args.demo.years = 10;
    // A row count wins over --large: demoTradingDates looks at tradingDays first and ignores years
    // when it is above 0, so --large --rows 5 gives five rows.
    if (parser.isSet(rows)) {
        args.demo.tradingDays = wholeNumber<int>(parser.value(rows), rows.names().first());
        // In DemoOptions 0 means that the years decide, so passing it on would write three years
        // of rows instead of none.
        if (args.demo.tradingDays < 1)
            throw UsageError("--rows needs at least 1");
    }
    // With today as 2024-05-17, --days-old 2 gives 2024-05-15 and --future gives 2024-05-18.
    args.demo.newest =
        parser.isSet(future) ? todayDate.addDays(1) : todayDate.addDays(-daysBeforeToday);
    return args;
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to exist before arguments() is called, and the name and version must be set before
    // parsing, since --help and --version print them. No event loop is started, as the work is
    // done in one pass.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qrx-demo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QRX_VERSION));
    try {
        const Arguments args = parseArguments(app.arguments());
        // The rows are generated completely in memory before the writer is called, so a failure up
        // to then leaves the output path alone.
        forecastwriter::writeForecast(args.output, forecastwriter::generateDemo(args.demo));
        return 0;
    } catch (const UsageError& error) {
        // UsageError derives from std::exception, so its handler must come first; otherwise the
        // hint about --help would be lost.
        std::fprintf(stderr, "qrx-demo: %s; see --help.\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        // Reached by failures that better arguments may not cure, such as a path that can't be
        // written, so it gives no hint about --help.
        std::fprintf(stderr, "qrx-demo: %s\n", error.what());
        return 1;
    }
}
