// Every input the fuzz targets started from or found a fault with goes the whole way a
// forecast goes without windows: it either works or ends in a DbError naming the file;
// never a crash or hang. Forecast files go in the product's mode (libmdb in a reading
// process); snapshot streams (*.qrxs) are taken as the program takes its reading
// process's answer.

#include "core/DbError.h"
#include "forecast/ReadingPlace.h"
#include "support/TempDir.h"
#include "tools/fuzz/ForecastWalk.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QLatin1String kStreamSuffix("qrxs");

QFileInfoList filesIn(const char* folder) {
    return QDir(QString::fromUtf8(folder)).entryInfoList(QDir::Files, QDir::Name);
}

class FuzzRegression : public testing::TestWithParam<const char*> {};

TEST_P(FuzzRegression, EveryFileWorksOrGivesAnErrorNamingIt) {
    ASSERT_EQ(qrx::jetReadMode(), qrx::JetReadMode::ChildProcess);
    const QFileInfoList files = filesIn(GetParam());
    const TempDir dir;
    for (const QFileInfo& file : files) {
        if (file.suffix() == QLatin1String("md") || file.suffix() == kStreamSuffix)
            continue;
        SCOPED_TRACE(file.fileName().toStdString());
        // Under the program's name, as a trader's folder holds it.
        const QString path =
            dir.copy(file.filePath(), QStringLiteral("QRX-%1.ntw").arg(file.baseName()));
        try {
            qrxfuzz::walkForecastFile(path);
        } catch (const qrx::DbError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SeedsAndFindings, FuzzRegression,
                         testing::Values(QRX_FUZZ_CORPUS_DIR, QRX_FUZZ_REGRESSIONS_DIR));

class StreamRegression : public testing::TestWithParam<const char*> {};

TEST_P(StreamRegression, EveryStreamWorksOrGivesAnErrorNamingTheFile) {
    int streams = 0;
    for (const QFileInfo& file : filesIn(GetParam())) {
        if (file.suffix() != kStreamSuffix)
            continue;
        ++streams;
        SCOPED_TRACE(file.fileName().toStdString());
        // The name the seeds' reading process was given, so that its own failure messages
        // (an 'X' record) name the file too.
        const QString path = QStringLiteral("QRX.ntw");
        try {
            qrxfuzz::walkSnapshotStream(path, fileBytes(file.filePath()));
        } catch (const qrx::DbError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + path + QLatin1Char('"')))
                << e.what();
        }
    }
    EXPECT_GT(streams, 0) << "no stream in " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(SeedsAndFindings, StreamRegression,
                         testing::Values(QRX_FUZZ_STREAM_CORPUS_DIR, QRX_FUZZ_REGRESSIONS_DIR));

} // namespace
