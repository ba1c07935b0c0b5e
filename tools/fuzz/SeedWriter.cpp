// qrx-fuzz-seeds <folder>: writes the file fuzz target's written seeds, small forecast
// files that each reach a different corner of the path: Nulls and odd signs in the newest
// rows, numbers stored as text or currency, dates with times and far from today, non-ASCII
// names, a missing IDIDX. The demo and real files in tools/fuzz/corpus come on top.
//
// qrx-fuzz-seeds --stream-sources <folder>: writes smaller files still, one instrument of
// each market window, for the stream fuzz target: tools/fuzz/write-stream-seeds.sh has the
// reading process read them into its seeds (a sound file, columns of other types, Null
// newest rows, columns the program never reads, and damaged files whose reading fails).

#include "tools/demo/ForecastWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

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

/// One instrument of each market window, four rows each with a change of signal, and two
/// advice lines: the smallest file whose stream takes every window's path.
ForecastFixture fewInstruments() {
    ForecastFixture f;
    f.addAllNames();
    for (const int id : {1, 8, 13, 24}) {
        f.addInstrumentDays(id, kNewest.addDays(-3), 4, 1.5 + id, "B");
        f.content().stats.back().sign = "S";
        f.addAdvice(id, "Buy above 1.5", 1);
        f.addAdvice(id, "Stop at 1.2", 2);
    }
    return f;
}

ForecastFixture fewOtherTypes() {
    ForecastFixture f = fewInstruments();
    f.retypeColumn("stat", "id", jetw::ColumnType::Text);
    f.retypeColumn("stat", "Close", jetw::ColumnType::Text);
    f.retypeColumn("stat", "NetProfit", jetw::ColumnType::Currency);
    f.retypeColumn("stat", "HitRatio", jetw::ColumnType::Single);
    f.retypeColumn("advice", "sortnr", jetw::ColumnType::Integer);
    return f;
}

ForecastFixture fewDatesAsText() {
    ForecastFixture f = fewInstruments();
    f.retypeColumn("stat", "Date", jetw::ColumnType::Text);
    return f;
}

ForecastFixture fewNullNewestRows() {
    ForecastFixture f = fewInstruments();
    for (auto& row : f.content().stats) {
        if (row.sign != "S")
            continue;
        forecastwriter::StatRow nulls;
        nulls.id = row.id;
        nulls.date = row.date;
        row = nulls;
    }
    f.setVersion(std::nullopt);
    return f;
}

/// The same with a column the program never reads in stat and in advice, as a file made
/// by a later version could have: names and values the queries pass by.
void writeWithExtraColumns(const ForecastFixture& f, const QString& path) {
    jetw::DatabaseContent content = f.database();
    for (auto& table : content.tables) {
        if (table.name != "stat" && table.name != "advice")
            continue;
        table.columns.push_back({"Notes", jetw::ColumnType::Text, 20});
        for (auto& row : table.rows)
            row.emplace_back(std::string("n"));
    }
    jetw::writeJet3(QFile::encodeName(path).toStdString(), content);
}

QByteArray bytesOf(const ForecastFixture& f, const QString& scratch) {
    f.write(scratch);
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("can't read back " + scratch.toStdString());
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("can't write " + path.toStdString());
}

void writeStreamSources(const QDir& folder) {
    fewInstruments().write(folder.filePath(QStringLiteral("few.ntw")));
    fewOtherTypes().write(folder.filePath(QStringLiteral("few-other-types.ntw")));
    fewDatesAsText().write(folder.filePath(QStringLiteral("few-dates-as-text.ntw")));
    fewNullNewestRows().write(folder.filePath(QStringLiteral("few-null-newest-rows.ntw")));
    writeWithExtraColumns(fewInstruments(),
                          folder.filePath(QStringLiteral("few-extra-columns.ntw")));
    // Damaged files: the reading fails in the middle, so the stream ends in its error record.
    const QByteArray sound = bytesOf(fewInstruments(), folder.filePath(QStringLiteral("few.ntw")));
    writeBytes(folder.filePath(QStringLiteral("few-truncated.ntw")), sound.left(sound.size() / 2));
    QByteArray zeroed = sound;
    constexpr qsizetype page = 2048;
    const qsizetype last = (sound.size() / page - 1) * page;
    zeroed.replace(last, page, QByteArray(page, '\0'));
    writeBytes(folder.filePath(QStringLiteral("few-last-page-zeroed.ntw")), zeroed);
}

} // namespace

int main(int argc, char* argv[]) {
    const bool streamSources = argc == 3 && std::strcmp(argv[1], "--stream-sources") == 0;
    if (argc != 2 && !streamSources) {
        std::fprintf(stderr, "usage: qrx-fuzz-seeds [--stream-sources] FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
    try {
        if (streamSources) {
            writeStreamSources(folder);
            return 0;
        }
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
