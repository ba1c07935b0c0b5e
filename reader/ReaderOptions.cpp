/*
 * Turns the argument list into options in one pass from left to right, giving up at the first
 * argument it can't accept. Options with a value share one check that something follows them. A
 * repeated option overwrites the earlier one, and an absent one keeps the default from
 * ReaderOptions.
 */
#include "reader/ReaderOptions.h"

namespace qrx::reader {

// `error` must point to a string; it is written only on failure.
std::optional<ReaderOptions> parseReaderOptions(const QStringList& arguments, QString* error) {
    ReaderOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--self-test-sandbox")) {
            options.selfTestSandbox = true;
            continue;
        }
        if (argument == QLatin1String("--describe-others")) {
            options.request.describeOthers = true;
            continue;
        }
        const bool takesValue =
            argument == QLatin1String("--name") || argument == QLatin1String("--tables") ||
            argument == QLatin1String("--greatest") || argument == QLatin1String("--cpu-seconds");
        if (!takesValue) {
            *error = QStringLiteral("unknown argument \"%1\"").arg(argument);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("%1 needs a value").arg(argument);
            return std::nullopt;
        }
        // Steps past the value, which is taken as it stands: "--name --tables" sets the name to
        // "--tables".
        const QString& value = arguments[++i];
        if (argument == QLatin1String("--name")) {
            options.name = value;
        } else if (argument == QLatin1String("--tables")) {
            // Empty parts are dropped: "A,,B" gives two tables, "," gives none and is refused.
            options.request.tables = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (options.request.tables.isEmpty()) {
                *error = QStringLiteral("--tables names no table");
                return std::nullopt;
            }
        } else if (argument == QLatin1String("--greatest")) {
            const qsizetype dot = value.indexOf(QLatin1Char('.'));
            // Exactly one dot with text on both sides passes: "T.C" does, "T", ".C", "T." and
            // "T.C.D" don't.
            if (dot <= 0 || dot + 1 >= value.size() ||
                value.indexOf(QLatin1Char('.'), dot + 1) >= 0) {
                *error = QStringLiteral("--greatest needs TABLE.COLUMN");
                return std::nullopt;
            }
            options.request.greatestOf = ColumnName{value.left(dot), value.mid(dot + 1)};
        } else {
            // Only --cpu-seconds is left here, so another option with a value needs its own branch
            // above as well as a place in takesValue.
            bool ok = false;
            options.cpuSeconds = value.toInt(&ok);
            if (!ok || options.cpuSeconds < 1) {
                *error = QStringLiteral("--cpu-seconds needs a whole number of seconds above 0");
                return std::nullopt;
            }
        }
    }
    return options;
}

} // namespace qrx::reader
