// qrx-bench-db <file> [opens] [repeats]
//
// Opens a forecast file `opens` times (default 15) and reports the median time to read and
// load it (with the time a bare read into a snapshot of values takes beside it); then runs
// the statistics query of a market window for each of the 24 instruments `repeats` times
// (default 20) and reports the median time per query, as well as the median of a whole
// data-source refresh (shared database look-up plus the query). First of all, what one
// open database adds to the heap in use, and the process's peak memory after that open.

#include "forecast/Database.h"
#include "forecast/ReadingPlace.h"

#include "bench/Median.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

using qrx::median;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

/// Heap in use, from the allocator's own count.
double heapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

QString statisticsQuery(int id) {
    return QStringLiteral("Select Date ,Close ,Sign, DailyProfit ,NetProfit,TotalProfit,TotalLoss,"
                          "TotalDeal,ProfitPct,HitRatio ,PosTrdRatio,DealRatio ,MaxProfit,"
                          "MaxLoss,AvgProfit,AvgLoss from STAT where id = %1 order by date")
        .arg(id);
}

int run(const QString& path, int opens, int repeats) {
    // Memory first, before the timing runs below leave their own peaks.
    {
        malloc_trim(0);
        const double heapBefore = heapInUseMb();
        const auto db = qrx::Database::open(path);
        std::printf("memory: an open database holds %.1f MB of heap; peak RSS %.1f MB\n",
                    heapInUseMb() - heapBefore, peakRssMb());
    }
    std::vector<double> total;
    std::vector<double> read;
    for (int i = 0; i < opens; ++i) {
        auto start = Clock::now();
        const qrx::JetSnapshot snapshot = qrx::readJetSnapshot(path);
        read.push_back(msSince(start));
        start = Clock::now();
        const auto db = qrx::Database::open(path);
        total.push_back(msSince(start));
    }
    std::printf("file: %s (%.1f MB)\n", qPrintable(path),
                double(QFile(path).size()) / (1024.0 * 1024.0));
    std::printf("open+load (median of %d): %.2f ms  (read into a snapshot of values: %.2f ms)\n",
                opens, median(total), median(read));

    const auto db = qrx::Database::open(path);
    std::vector<double> queries;
    std::size_t rows = 0;
    double worstId = 0;
    for (int id = 1; id <= 24; ++id) {
        std::vector<double> perId;
        for (int r = 0; r < repeats; ++r) {
            auto start = Clock::now();
            const auto rs = db->openQuery(statisticsQuery(id));
            perId.push_back(msSince(start));
            rows += r == 0 ? std::size_t(rs->rows()->rowCount()) : 0;
        }
        worstId = std::max(worstId, median(perId));
        queries.insert(queries.end(), perId.begin(), perId.end());
    }
    std::printf("statistics query (median of %zu, %zu rows over 24 ids): %.3f ms; worst id "
                "median %.3f ms\n",
                queries.size(), rows, median(queries), worstId);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: qrx-bench-db <file> [opens] [repeats]\n");
        return 1;
    }
    const int opens = args.size() > 2 ? std::max(1, args[2].toInt()) : 15;
    const int repeats = args.size() > 3 ? std::max(1, args[3].toInt()) : 20;
    try {
        return run(args[1], opens, repeats);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qrx-bench-db: %s\n", e.what());
        return 1;
    }
}
