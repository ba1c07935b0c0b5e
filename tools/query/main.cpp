// qrx-query <file> "<query text>": runs one query in the Jet dialect on a Jet file and
// prints its rows as CSV on standard output. Errors go to standard error, exit status 1.

#include "CsvWriter.h"
#include "forecast/Database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qrx-query <file> \"<query text>\"\n");
        return 1;
    }
    try {
        const auto database = qrx::Database::open(args.at(1));
        // Rows go out as SQLite finds them: a whole table is never held a second time.
        qrxquery::CsvWriter csv([](const QByteArray& chunk) {
            return std::fwrite(chunk.constData(), 1, std::size_t(chunk.size()), stdout) ==
                   std::size_t(chunk.size());
        });
        database->runQuery(args.at(2), csv);
        const bool written = csv.finish();
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qrx-query: %s\n", e.what());
        return 1;
    }
}
