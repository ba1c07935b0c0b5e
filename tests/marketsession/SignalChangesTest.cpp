// How the signals changed from one forecast file to the next, on hand-made pairs of files
// read as the board reads them: a turn each way, each stop reached for BUY and for SELL,
// nothing changed, an instrument in one file only; and the sentences that tell it.
#include "marketsession/SignalChanges.h"

#include "forecast/ForecastSession.h"
#include "marketsession/ForecastAgeText.h"
#include "marketsession/SignalBoardModel.h"
#include "support/SignalFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>

using namespace qrx;
using forecastwriter::ForecastFixture;

namespace {

const QDate kFirst(2024, 3, 11);

/// US$-DEM alone, one row per sign; the newest row closes at `newestClose` when given.
ForecastFixture usDem(const std::string& signs, std::optional<double> newestClose = {}) {
    ForecastFixture file = signalFile(kFirst, "", {{1, signs}});
    if (newestClose)
        for (auto& row : file.content().stats)
            if (row.id == 1 &&
                row.date == forecastwriter::jetDays(kFirst.addDays(qint64(signs.size()) - 1)))
                row.close = newestClose;
    return file;
}

std::vector<BoardInstrument> boardOf(const ForecastFixture& file) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("QRX.ntw"));
    file.write(path);
    return readBoard(ForecastSession::open(path), path, QLocale::c());
}

QString changesBetween(const ForecastFixture& before, const ForecastFixture& after) {
    QStringList texts;
    for (const SignalChange& change : compareBoards(boardOf(before), boardOf(after)))
        texts << QString::number(change.id) + QStringLiteral(": ") + changeText(change);
    return texts.join(QStringLiteral("; "));
}

struct PairCase {
    const char* name;
    std::string before;
    std::string after;
    std::optional<double> newestClose; ///< of the file after
    const char* expected;
};

// A BUY row closing at 1.51 gives a stop profit of 1.54 and a stop loss of 1.488; a SELL
// row 1.48 and 1.532. A close at the level reaches it.
class FilePairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(FilePairs, ChangeAsTheBoardSaysIt) {
    const PairCase& pair = GetParam();
    EXPECT_EQ(changesBetween(usDem(pair.before), usDem(pair.after, pair.newestClose)),
              QString::fromUtf8(pair.expected));
}

INSTANTIATE_TEST_SUITE_P(
    SignalChanges, FilePairs,
    ::testing::Values(
        PairCase{"BuyTurnsToSell", "BB", "BBS", {}, "1: BUY → SELL"},
        PairCase{"SellTurnsToBuy", "SS", "SSB", {}, "1: SELL → BUY"},
        PairCase{"BuyReachesStopProfit", "BB", "BBB", 1.54, "1: stop profit reached"},
        PairCase{"BuyReachesStopLoss", "BB", "BBB", 1.488, "1: stop loss reached"},
        PairCase{"SellReachesStopProfit", "SS", "SSS", 1.48, "1: stop profit reached"},
        PairCase{"SellReachesStopLoss", "SS", "SSS", 1.532, "1: stop loss reached"},
        PairCase{"BuyJustShortOfStopProfit", "BB", "BBB", 1.5399, ""},
        PairCase{"SellJustShortOfStopLoss", "SS", "SSS", 1.5319, ""},
        PairCase{"TurnWithStopLoss", "BB", "BBS", 1.40, "1: BUY → SELL, stop loss reached"},
        PairCase{"NothingChanged", "BB", "BBB", {}, ""},
        PairCase{"TurnedAndBack", "BB", "BBSB", {}, "1: new BUY period"},
        PairCase{"OnlyInTheNewFile", "", "BBB", {}, "1: new BUY"},
        PairCase{"OnlyInTheOldFile", "BB", "", {}, "1: BUY → no signal"},
        // An older file's close lies before the period the levels were given for.
        PairCase{"AnOlderFileReachesNoStop", "BBB", "BB", 1.60, ""}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST(SignalChanges, TheIssuesThreeTurnsInOneSentence) {
    const auto changes =
        compareBoards(boardOf(threeTurnsBefore(kFirst)), boardOf(threeTurnsAfter(kFirst)));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[0].flipped() && changes[0].newPeriod);
    EXPECT_EQ(changes[0].after, SignalDirection::Sell);
    EXPECT_EQ(changesSentence(changes),
              QStringLiteral("3 signals changed: DAX 40 SELL, Coca Cola BUY, Microsoft BUY"));
    EXPECT_EQ(changeLines(changes), QStringList({QStringLiteral("DAX 40: BUY → SELL"),
                                                 QStringLiteral("Coca Cola: SELL → BUY"),
                                                 QStringLiteral("Microsoft: SELL → BUY")}));
    EXPECT_EQ(changesCount(changes), QStringLiteral("3 signals changed"));
}

TEST(SignalChanges, SentencesForNoneAndForAStop) {
    EXPECT_EQ(changesSentence({}), QStringLiteral("No signals changed."));
    SignalChange stop{13, SignalDirection::Buy, SignalDirection::Buy, false, StopReached::StopLoss};
    EXPECT_EQ(changesSentence({stop}),
              QStringLiteral("1 signal changed: Coca Cola stop loss reached"));
    SignalChange turnAndStop{13, SignalDirection::Buy, SignalDirection::Sell, true,
                             StopReached::StopLoss};
    EXPECT_EQ(changesSentence({turnAndStop}),
              QStringLiteral("1 signal changed: Coca Cola SELL (stop loss reached)"));
}

// Nothing is known of how an instrument changed that one of the files can't give.
TEST(SignalChanges, AnInstrumentReadInOneFileOnlyIsLeftOut) {
    auto before = boardOf(usDem("BB"));
    auto after = boardOf(usDem("BBS"));
    after[0].failure = QStringLiteral("stat: row 3: Date is no date");
    EXPECT_TRUE(compareBoards(before, after).empty());
    EXPECT_TRUE(compareBoards(after, before).empty());
}

// At start-up: the signals whose period began on the file's newest date are new; one whose
// rows end earlier, or whose period began before, is not.
TEST(SignalChanges, StartUpMarksSignalsNewOnTheNewestDate) {
    const auto board = boardOf(signalFile(kFirst, "", {{1, "BBS"}, {2, "SSS"}, {3, "SB"}}));
    const auto marks = signalsNewOn(board, kFirst.addDays(2));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].id, 1);
    EXPECT_EQ(changeText(marks[0]), QStringLiteral("new SELL"));
    EXPECT_TRUE(signalsNewOn(board, QDate()).empty());
}

TEST(ForecastAge, CountedAsTheStartUpCountsAndInTheNoticesWordsFromTwoDays) {
    const QDate newest(2024, 3, 12);
    const QString file = QStringLiteral("/data/QRX.ntw");
    EXPECT_EQ(forecastAgeText(file, newest, 0, QLocale::c()),
              QStringLiteral("Forecast file \"/data/QRX.ntw\" of 12 Mar 2024, 0 days old."));
    EXPECT_EQ(forecastAgeText(file, newest, 1, QLocale::c()),
              QStringLiteral("Forecast file \"/data/QRX.ntw\" of 12 Mar 2024, 1 day old."));
    EXPECT_EQ(forecastAgeText(file, newest, 2, QLocale::c()),
              QStringLiteral("Forecast file \"/data/QRX.ntw\" of 12 Mar 2024. The File You "
                             "Have Is 2 Days Old."));
}

} // namespace
