// Where the forecast file of a run is found: the program's folder first, then the file
// named on the command line, then the user's data folder.

#include "forecast/AnyCasePath.h"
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

// One lookup wherever the file is looked for: the exact name first, else one fixed order
// of the names that differ in case only; folders are no candidates, and a name is compared
// as written, never as a pattern.
TEST(ForecastPlacesTest, AnyCaseLookupPrefersTheExactNameThenCodePointOrder) {
    const struct {
        const char* what;
        QStringList files;
        QStringList folders;
        const char* asked;
        const char* want; // empty: none
    } cases[] = {
        {"exact beside others", {"qrx.ntw", "QRX.ntw", "QRX.NTW"}, {}, "QRX.ntw", "QRX.ntw"},
        {"upper case before mixed and lower",
         {"qrx.ntw", "Qrx.ntw", "QRX.NTW"},
         {},
         "QRX.ntw",
         "QRX.NTW"},
        {"mixed before lower", {"qrx.ntw", "Qrx.ntw"}, {}, "QRX.ntw", "Qrx.ntw"},
        {"a folder in another case is passed over", {"qrx.ntw"}, {"QRX.NTW"}, "QRX.ntw", "qrx.ntw"},
        {"only a folder in another case", {}, {"qrx.ntw"}, "QRX.ntw", ""},
        {"none", {"other.ntw"}, {}, "QRX.ntw", ""},
        {"a pattern character is a character", {"qrxXntw"}, {}, "QRX?ntw", ""},
        {"brackets as written", {"[a].NTW"}, {}, "[A].ntw", "[a].NTW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const QString& file : c.files)
            ASSERT_TRUE(overwriteFile(dir.filePath(file), "x"));
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
        const auto found = pathInAnyCase(dir.filePath(QString::fromLatin1(c.asked)));
        if (*c.want)
            EXPECT_EQ(found, dir.filePath(QString::fromLatin1(c.want)));
        else
            EXPECT_EQ(found, std::nullopt);
    }
    EXPECT_EQ(forecastFileIn(folderOf(TempDir())), std::nullopt);
}
