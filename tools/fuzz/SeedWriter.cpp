// qrx-fuzz-seeds <folder>: writes the fuzz target's written seeds, small forecast files
// that each reach a different corner of the path: Nulls and odd signs in the newest rows,
// numbers stored as text or currency, dates with times and far from today, non-ASCII
// names, a missing IDIDX. The demo and real files in tools/fuzz/corpus come on top.

#include "tools/demo/ForecastWriter.h"

#include <QDate>
#include <QDir>
#include <cstdio>
#include <exception>

namespace {

using forecastwriter::ForecastFixture;

const QDate kNewest(2026, 12, 11);

ForecastFixture gapsAndSigns() {
    ForecastFixture f = ForecastFixture::complete(kNewest, 2);
    auto& stats = f.content().stats;
    // The newest row of the first instruments, each missing something else.
    int id = 0;
    for (auto it = stats.rbegin(); it != stats.rend() && id < 8; ++it, ++id) {
        switch (id) {
        case 0:
            it->close.reset();
            break;
        case 1:
            it->sign = "BS";
            break;
        case 2:
            it->date.reset();
            break;
        case 3:
            it->avgLoss.reset();
            break;
        case 4:
            it->sign = "";
            break;
        case 5:
            it->hitRatio = 1e300;
            break;
        case 6:
            it->sign = "s";
            it->close = -0.0;
            break;
        case 7:
            it->dailyProfit.reset();
            it->avgProfit = -1e-12;
            break;
        }
    }
    f.content().advice.push_back({3, std::nullopt, 1});
    f.setVersion(std::nullopt);
    return f;
}

ForecastFixture otherTypes() {
    ForecastFixture f = ForecastFixture::complete(kNewest, 2);
    f.retypeColumn("stat", "Close", jetw::ColumnType::Text);
    f.retypeColumn("stat", "NetProfit", jetw::ColumnType::Currency);
    f.retypeColumn("stat", "HitRatio", jetw::ColumnType::Single);
    f.retypeColumn("advice", "sortnr", jetw::ColumnType::Integer);
    return f;
}

ForecastFixture oddDatesAndNames() {
    ForecastFixture f;
    f.addAllNames();
    f.content().names[0].name = "Zürich Börse € – Ümega";
    f.content().names[1].name.reset();
    f.addInstrumentDays(1, QDate(1899, 12, 25), 3);
    f.addInstrumentDays(2, QDate(9999, 12, 29), 2);
    auto& row = f.addStat(3, kNewest, 12.5, "S");
    row.date = forecastwriter::jetDays(kNewest, QTime(23, 59, 59, 999));
    f.addStat(4, QDate(100, 1, 1), 1.0, "B");
    f.addAdvice(1, "Käufe über 1.5 – “Stop” at 1.2", 1);
    f.setVersion("1.0");
    return f;
}

ForecastFixture withoutIndex() {
    ForecastFixture f = ForecastFixture::complete(kNewest, 1);
    f.omitIdIndex();
    return f;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qrx-fuzz-seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    try {
        gapsAndSigns().write(folder.filePath(QStringLiteral("fixture-gaps-and-signs.ntw")));
        otherTypes().write(folder.filePath(QStringLiteral("fixture-other-types.ntw")));
        oddDatesAndNames().write(folder.filePath(QStringLiteral("fixture-odd-dates-names.ntw")));
        withoutIndex().write(folder.filePath(QStringLiteral("fixture-without-ididx.ntw")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qrx-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
