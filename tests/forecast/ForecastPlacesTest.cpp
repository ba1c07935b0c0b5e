// Where the forecast file of a run is found: the program's folder first, then the file
// named on the command line, then the user's data folder.

#include "forecast/ForecastSession.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qrx;

namespace {

QString folderOf(const TempDir& dir) {
    return dir.path() + QLatin1Char('/');
}

} // namespace

TEST(ForecastPlacesTest, TheFirstPlaceThatHasTheFileGivesIt) {
    TempDir app, user, downloads;
    const QString named = downloads.filePath("QRX 0102.ntw");
    const QString missing = downloads.filePath("none.ntw");
    const struct {
        const char* what;
        bool inApp, namedExists, inUser;
        bool naming; // a file is named on the command line
        QString want;
    } cases[] = {
        {"the program's folder before all", true, true, true, true, app.filePath("QRX.ntw")},
        {"then the file named", false, true, true, true, named},
        {"then the user's folder", false, false, true, true, user.filePath("qrx.ntw")},
        {"the user's folder without a name", false, false, true, false, user.filePath("qrx.ntw")},
        {"none: the program's folder, reported missing", false, false, false, true,
         app.filePath("QRX.ntw")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(app.filePath("QRX.ntw"));
        QFile::remove(named);
        QFile::remove(user.filePath("qrx.ntw"));
        if (c.inApp)
            ASSERT_TRUE(overwriteFile(app.filePath("QRX.ntw"), "a"));
        if (c.namedExists)
            ASSERT_TRUE(overwriteFile(named, "b"));
        if (c.inUser) // any case, as in the program's folder
            ASSERT_TRUE(overwriteFile(user.filePath("qrx.ntw"), "c"));
        const ForecastPlaces places{folderOf(app), c.naming ? named : QString(), folderOf(user)};
        EXPECT_EQ(findForecastFile(places), c.want);
    }
    EXPECT_EQ(findForecastFile(ForecastPlaces{folderOf(app), missing, folderOf(user)}),
              app.filePath("QRX.ntw"));
}

TEST(ForecastPlacesTest, TheUsersFolderFollowsXdgDataHome) {
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/somewhere/data");
    EXPECT_EQ(userForecastFolder(), QStringLiteral("/somewhere/data/quorax/"));
    qputenv("XDG_DATA_HOME", "relative/data"); // not absolute: not taken
    EXPECT_EQ(userForecastFolder(), QDir::homePath() + QStringLiteral("/.local/share/quorax/"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(userForecastFolder(), QDir::homePath() + QStringLiteral("/.local/share/quorax/"));
    if (!saved.isNull())
        qputenv("XDG_DATA_HOME", saved);
}
