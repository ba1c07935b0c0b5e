/*
 * Checks the path from a forecast file on disk to the calls made on the panel's view. The fixture
 * writes and opens the file, and run binds Data1 to one instrument's statistics before
 * showSignalPanel writes to a recording view, whose calls are compared by text and position. Some
 * tests call showStopLevels directly, to reach the stop lines without the checks that come before
 * them. Recorded calls pile up across runs, so a test with several cases clears them before each
 * one or expects none at all.
 */
#include "signals/SignalPanelRoutine.h"
#include "RecordingSignalPanelView.h"
#include "SignalFixture.h"
#include "forecast/DataSource.h"
#include "forecast/Database.h"
#include "marketsession/InstrumentBinding.h"
#include "signals/StopLevelRoutine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

using signalfixture::addExampleRow;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// The levels are shown with two decimals, so different ones can read alike: for the same example
// row the report's JSON test has 1.73 and 1.729, and both stand as 01.73 here.
const QStringList kBuyLines = {
    "Stop Profit  >= 01.73",
    "BUY Again   <= 01.73  -  Or BUY Again  >= 01.74",
    "Stop Loss    <= 01.68",
    "BUY Again   >= 01.68  -  Or BUY Again  <= 01.65",
};

// These six calls end a Shown run, with or without stop lines. The tests cut off the last six
// calls to compare, so a change in the length of this list needs the same change there.
const QStringList kShowing = {"showStatistics", "events", "showAdvice",
                              "draw",           "events", "showFrame"};

// The signal fixture written once per test, with Data1 bound as the window binds it.
class SignalPanelRoutine : public ::testing::Test {
protected:
    void SetUp() override { writeAndOpen(signalfixture::signalFixture()); }

    // Tests with rows of their own call this again after SetUp. The file name stays the same and
    // m_database is replaced, so later calls of run read the new rows.
    void writeAndOpen(const forecastwriter::ForecastFixture& fixture) {
        m_path = m_dir.filePath("qrx.ntw");
        fixture.write(m_path);
        m_database = Database::open(m_path);
    }

    // Binds Data1 afresh on every call, so one test can go through several instruments. The window
    // is passed apart from the id and need not be the one the instrument belongs to.
    SignalPanelOutcome run(qint16 id, MarketKind window) {
        m_data1.setDatabase(m_database);
        m_data1.setRecordSource(statisticsQuery(id));
        m_data1.refresh();
        return showSignalPanel(m_data1, *m_database, id, window, kEnglish, m_view);
    }

    TempDir m_dir;
    QString m_path;
    std::shared_ptr<Database> m_database;
    DataSource m_data1;
    RecordingSignalPanelView m_view;
};

QStringList withPrefix(const QString& prefix, const QStringList& texts) {
    QStringList result;
    for (int i = 0; i < texts.size(); ++i)
        result << prefix.arg(i) + texts[i];
    return result;
}

// Every step in order for a stock window, on an instrument whose newest row is stored
// before two older ones with other values.
TEST_F(SignalPanelRoutine, StockWindowRunsEveryStepInOrder) {
    ASSERT_EQ(run(13, MarketKind::Nyse1), SignalPanelOutcome::Shown);

    QStringList expected = {
        "colour 16711680",
        "frame 7/18/97  Close  Basic Signal: BUY 01.70",
        "advice NEXT BASIC Signal At: 7/21/97  Close ",
        "period SP/SL Current Period: 7/18/97  Close  7/21/97  Close ",
    };
    // One width call for each of the 16 columns the recording view reports by default.
    for (int column = 0; column < 16; ++column)
        expected << QStringLiteral("width %1 1000").arg(column);
    for (int column : {1, 3, 4, 5, 6, 12, 13, 14, 15})
        expected << QStringLiteral("format %1 ###0.0000").arg(column);
    // Column 11 already got 1000 in the loop above, so the 1200 has to come later to be the width
    // that stays.
    expected << "width 11 1200"
             << "adviceWidth 0 3900"
             << "rowHeight 250";
    expected << withPrefix("line %1 ", kBuyLines) << kShowing;
    EXPECT_EQ(m_view.calls, expected);
}

// Instrument 1 has its Friday row stored first, then the rows of 16 and 17 July with Close 1.5 and
// sign S. In date order Friday comes last of the three, which is position 2 counted from zero.
TEST_F(SignalPanelRoutine, NewestRowIsTheLatestDateWhateverTheStoredOrder) {
    ASSERT_EQ(run(1, MarketKind::Cur), SignalPanelOutcome::Shown);
    EXPECT_EQ(m_view.calls.at(1), "frame 7/18/97  10AM EDT  Basic Signal: BUY 01.70");
    EXPECT_EQ(m_view.callsStartingWith("line "), withPrefix("line %1 ", kBuyLines));
    // Data1 stays on its newest row.
    EXPECT_EQ(m_data1.recordset()->position(), 2);
}

// The window-dependent parts: time label, colour, the four-decimal formats (stock windows
// only), the separator wording (Indx) and the next-signal day.
TEST_F(SignalPanelRoutine, WindowDifferences) {
    struct Case {
        qint16 id;
        MarketKind window;
        const char* colour;
        const char* frame;
        const char* advice;
        const char* line1;
        bool formats;
    };
    // Instrument 13 runs under Nasdaq1 here and under Nyse1 above, with the same texts. The three
    // dates also cover the next day: Thursday gives Friday, Saturday gives Sunday, and Friday
    // gives Monday.
    const Case cases[] = {
        {4, MarketKind::Cur, "colour 255", "frame 7/17/97  16PM EDT  Basic Signal: SELL 01.70",
         "advice NEXT BASIC Signal At: 7/18/97  16PM EDT ",
         "line 1 SELL Again  <= 01.67  -  Or SELL Again  >= 01.68", false},
        {6, MarketKind::Indx, "colour 16711680", "frame 7/19/97  Close  Basic Signal: BUY 01.70",
         "advice NEXT BASIC Signal At: 7/20/97  Close ",
         "line 1 BUY Again   <= 01.73 - Or BUY Again >= 01.74", false},
        {13, MarketKind::Nasdaq1, "colour 16711680",
         "frame 7/18/97  Close  Basic Signal: BUY 01.70",
         "advice NEXT BASIC Signal At: 7/21/97  Close ",
         "line 1 BUY Again   <= 01.73  -  Or BUY Again  >= 01.74", true},
    };
    for (const Case& c : cases) {
        // The checks below read calls by index, so those of the previous case must be gone.
        m_view.calls.clear();
        SCOPED_TRACE(c.id);
        ASSERT_EQ(run(c.id, c.window), SignalPanelOutcome::Shown);
        EXPECT_EQ(m_view.calls.at(0), c.colour);
        EXPECT_EQ(m_view.calls.at(1), c.frame);
        EXPECT_EQ(m_view.calls.at(2), c.advice);
        EXPECT_TRUE(m_view.calls.contains(c.line1));
        // Nine is the number of columns listed with ###0.0000 in the stock window test.
        EXPECT_EQ(m_view.callsStartingWith("format ").size(), c.formats ? 9 : 0);
        EXPECT_EQ(m_view.calls.mid(m_view.calls.size() - 6), kShowing);
    }
}

// A lower-case b is a red SELL with no advice lines; the frame still shows.
TEST_F(SignalPanelRoutine, LowerCaseSignGivesRedSellAndNoLines) {
    // The stored sign is "buy". Its direction falls to SELL because it does not start with a
    // capital B, while the stop lines need a capital B or S and so are not written at all.
    ASSERT_EQ(run(19, MarketKind::Nasdaq1), SignalPanelOutcome::Shown);
    EXPECT_EQ(m_view.calls.at(0), "colour 255");
    EXPECT_EQ(m_view.calls.at(1), "frame 7/20/97  Close  Basic Signal: SELL 01.70");
    EXPECT_EQ(m_view.calls.at(2), "advice NEXT BASIC Signal At: 7/21/97  Close ");
    EXPECT_TRUE(m_view.callsStartingWith("line ").isEmpty());
    EXPECT_EQ(m_view.calls.mid(m_view.calls.size() - 6), kShowing);
}

// No rows, or a newest row without Close: the window stays as ResetView left it.
TEST_F(SignalPanelRoutine, MissingRowOrValueLeavesTheWindowAlone) {
    // The empty call list after both runs shows that the row is checked before anything is
    // written, the colour included.
    EXPECT_EQ(run(7, MarketKind::Indx), SignalPanelOutcome::NoStatisticsRow);
    EXPECT_EQ(run(8, MarketKind::Indx), SignalPanelOutcome::IncompleteRow);
    EXPECT_TRUE(m_view.calls.isEmpty());

    // Instrument 1 has rows in the database, yet the outcome is NoStatisticsRow: the panel takes
    // its row from the data source and does not look it up by id.
    DataSource unbound;
    EXPECT_EQ(showSignalPanel(unbound, *m_database, 1, MarketKind::Cur, kEnglish, m_view),
              SignalPanelOutcome::NoStatisticsRow);
    EXPECT_TRUE(m_view.calls.isEmpty());
}

TEST_F(SignalPanelRoutine, NullDateOrSignLeavesTheWindowAlone) {
    forecastwriter::ForecastFixture fixture;
    // Each instrument has the full example row but for one value, so that value alone decides the
    // outcome.
    addExampleRow(fixture, 1, signalfixture::kFriday, "B").date.reset();
    addExampleRow(fixture, 2, signalfixture::kFriday, "B").sign.reset();
    writeAndOpen(fixture);
    EXPECT_EQ(run(1, MarketKind::Cur), SignalPanelOutcome::IncompleteRow);
    EXPECT_EQ(run(2, MarketKind::Cur), SignalPanelOutcome::IncompleteRow);
    EXPECT_TRUE(m_view.calls.isEmpty());
}

// A missing value ends the lines at the first line that needs it; the frame still shows.
TEST_F(SignalPanelRoutine, NullValueEndsTheLinesThere) {
    ASSERT_EQ(run(20, MarketKind::Nasdaq1), SignalPanelOutcome::Shown);
    EXPECT_EQ(m_view.callsStartingWith("line "), QStringList{"line 0 Stop Profit  >= 01.73"});
    EXPECT_EQ(m_view.calls.mid(m_view.calls.size() - 6), kShowing);
}

TEST_F(SignalPanelRoutine, StopLinesWrittenForEachMissingColumn) {
    struct Case {
        std::optional<double> forecastwriter::StatRow::*column;
        int lines;
    };
    using R = forecastwriter::StatRow;
    const Case cases[] = {{&R::close, 0},   {&R::dailyProfit, 0}, {&R::avgProfit, 0},
                          {&R::avgLoss, 1}, {&R::hitRatio, 1},    {&R::netProfit, 4}};
    forecastwriter::ForecastFixture fixture;
    // Instrument i + 1 lacks the column of cases[i], and the loop below relies on the same
    // pairing.
    for (int i = 0; i < int(std::size(cases)); ++i)
        (addExampleRow(fixture, i + 1, signalfixture::kFriday, "B").*cases[i].column).reset();
    writeAndOpen(fixture);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        m_view.calls.clear();
        // Called directly because showSignalPanel would stop at a Null Close with IncompleteRow
        // and never come to the lines.
        const int written =
            showStopLevels("B", *m_database, qint16(i + 1), MarketKind::Cur, kEnglish, m_view);
        EXPECT_EQ(written, cases[i].lines) << "case " << i;
        EXPECT_EQ(m_view.calls, withPrefix("line %1 ", kBuyLines.mid(0, cases[i].lines)));
    }
}

// The letter passed in decides, not the sign stored in the row: instrument 13 is stored as B, yet
// "S" gives four lines. That call comes last because it fills the list just checked to be empty.
TEST_F(SignalPanelRoutine, StopLevelsNeedACapitalLetterAndARow) {
    for (const char* letter : {"b", "s", "", "X"})
        EXPECT_EQ(showStopLevels(letter, *m_database, 13, MarketKind::Nyse1, kEnglish, m_view), 0);
    EXPECT_EQ(showStopLevels("B", *m_database, 7, MarketKind::Indx, kEnglish, m_view), 0);
    EXPECT_TRUE(m_view.calls.isEmpty());
    EXPECT_EQ(showStopLevels("S", *m_database, 13, MarketKind::Nyse1, kEnglish, m_view), 4);
}

TEST(StopLevelsQuery, TextAsTheFileMustAnswer) {
    // Compared character by character, down to the spaces before some commas. With date DESC the
    // newest row comes first.
    EXPECT_EQ(stopLevelsQuery(12),
              "Select TOP 6 Date,Close ,DailyProfit,TotalProfit,TotalLoss,HitRatio ,PosTrdRatio,"
              "MaxProfit,MaxLoss,AvgProfit,AvgLoss from STAT where id = 12 order by date DESC");
}

} // namespace
} // namespace qrx
