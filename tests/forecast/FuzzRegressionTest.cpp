// Every file the fuzz target started from or found a fault with goes the whole way a
// forecast file goes without windows, in the product's mode (libmdb in a reading
// process): it either works or ends in a DbError naming the file; never a crash or hang.

#include "core/DbError.h"
#include "forecast/IsolatedReader.h"
#include "support/TempDir.h"
#include "tools/fuzz/ForecastWalk.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QFileInfoList filesIn(const char* folder) {
    return QDir(QString::fromUtf8(folder)).entryInfoList(QDir::Files, QDir::Name);
}

class FuzzRegression : public testing::TestWithParam<const char*> {};

TEST_P(FuzzRegression, EveryFileWorksOrGivesAnErrorNamingIt) {
    ASSERT_EQ(qrx::jetReadMode(), qrx::JetReadMode::ChildProcess);
    const QFileInfoList files = filesIn(GetParam());
    const TempDir dir;
    for (const QFileInfo& file : files) {
        if (file.suffix() == QLatin1String("md"))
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

} // namespace
