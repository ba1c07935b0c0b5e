// The track record on the small file worked out by hand (support/RecordFixture.h), its
// texts, the figures kept ahead for a session, and records with rows missing.

#include "marketsession/InstrumentRecord.h"
#include "forecast/ForecastSession.h"
#include "forecast/IsolatedReader.h"
#include "marketsession/ForecastFigures.h"
#include "marketsession/RecordModels.h"
#include "support/RecordFixture.h"
#include "support/TempDir.h"

#include <QLocale>
#include <chrono>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <stop_token>

using namespace qrx;

namespace {

const QLocale kBritish(QLocale::English, QLocale::UnitedKingdom);

class RecordFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        s_path = s_dir->filePath(QStringLiteral("QRX.ntw"));
        recordfixture::recordFixture().write(s_path);
        s_session = ForecastSession::open(s_path);
    }
    static void TearDownTestSuite() {
        s_session.reset();
        delete s_dir;
    }
    static InstrumentRecord record() {
        return instrumentRecord(s_session, s_path, recordfixture::kId);
    }

    static inline TempDir* s_dir = nullptr;
    static inline QString s_path;
    static inline std::shared_ptr<ForecastSession> s_session;
};

QStringList periodRow(const RecordPeriodsModel& model, int row) {
    QStringList texts;
    for (int column = 0; column < RecordPeriodsModel::ColumnCount; ++column)
        texts << model.cellText(row, column);
    return texts;
}

QStringList monthRow(const RecordMonthsModel& model, int row) {
    QStringList texts;
    for (int column = 0; column < RecordMonthsModel::kColumnCount; ++column)
        texts << model.cellText(row, column);
    return texts;
}

QString figureText(const RecordFigures& figures, const char* key) {
    for (const RecordFigureLine& line : recordFigureLines(figures, kBritish))
        if (qstrcmp(line.key, key) == 0)
            return line.text;
    return QStringLiteral("(no figure %1)").arg(QLatin1String(key));
}

std::vector<StatisticsRow> rowsOf(const std::vector<std::optional<double>>& netProfit,
                                  const std::string& signs) {
    std::vector<StatisticsRow> rows;
    for (std::size_t i = 0; i < netProfit.size(); ++i)
        rows.push_back({QDate(2001, 3, 1).addDays(qint64(i)), 10.0, 0.1, netProfit[i],
                        signs[i] == 'B' ? SignalDirection::Buy : SignalDirection::Sell});
    return rows;
}

} // namespace

TEST_F(RecordFileTest, PeriodsMonthsAndFiguresAreThoseWorkedOutByHand) {
    const InstrumentRecord r = record();
    EXPECT_EQ(r.name, "IBM");
    ASSERT_EQ(r.rows.size(), 8u);

    RecordPeriodsModel periods;
    periods.setRecord(r, kBritish);
    ASSERT_EQ(periods.rowCount(), 4);
    EXPECT_EQ(periodRow(periods, 0),
              QStringList({"BUY", "30/12/1996", "31/12/1996", "2", "10.0000", "11.0000", "1.5000",
                           "15.00%", "1.5000", "0.5000", "1.5000"}));
    EXPECT_EQ(periodRow(periods, 1),
              QStringList({"SELL", "02/01/1997", "03/01/1997", "2", "11.0000", "11.0000", "0.5000",
                           "4.55%", "0.5000", "-0.5000", "2.0000"}));
    EXPECT_EQ(periodRow(periods, 2),
              QStringList({"BUY", "06/01/1997", "03/02/1997", "2", "11.0000", "9.0000", "-2.0000",
                           "-18.18%", "-1.5000", "-2.0000", "0.0000"}));
    EXPECT_EQ(periodRow(periods, 3),
              QStringList({"SELL (open)", "04/02/1997", "05/02/1997", "2", "9.0000", "13.0000",
                           "2.7500", "30.56%", "3.0000", "2.7500", "2.7500"}));

    RecordMonthsModel months;
    months.setRecord(r, kBritish);
    ASSERT_EQ(months.rowCount(), 2);
    EXPECT_EQ(monthRow(months, 0), QStringList({"1996", "", "", "", "", "", "", "", "", "", "", "",
                                                "1.5000", "1.5000"}));
    EXPECT_EQ(monthRow(months, 1), QStringList({"1997", "-1.0000", "2.2500", "", "", "", "", "", "",
                                                "", "", "", "", "1.2500"}));
    // An empty month is said in words to a screen reader.
    EXPECT_EQ(months.data(months.index(1, 3), Qt::AccessibleTextRole).toString(),
              "no rows in March 1997");

    const RecordFigures& f = r.figures;
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"net_result", "2.7500"},
        {"holding", "3.0000"},
        {"periods", "3"},
        {"profitable", "2"},
        {"profitable_share", "66.67%"},
        {"profit_factor", "1.0000"},
        {"mean_win", "1.0000"},
        {"mean_loss", "-2.0000"},
        {"expectancy", "0.0000"},
        {"longest_winning_streak", "2 periods"},
        {"longest_losing_streak", "1 period"},
        {"deepest_drawdown", "2.0000"},
        {"deepest_drawdown_peak", "03/01/1997"},
        {"deepest_drawdown_trough", "03/02/1997"},
        {"recovery_days", "1 trading day"},
        {"current_drawdown", "0.2500"},
    };
    for (const auto& [key, text] : expected)
        EXPECT_EQ(figureText(f, key), QString::fromLatin1(text)) << key;
    EXPECT_TRUE(recordNotes(r).isEmpty()) << recordNotes(r).join(u' ').toStdString();

    // The chart's curves, point by point.
    EXPECT_EQ(r.holding, (std::vector<double>{0, 1, 2, 1, 0, -1, 2, 3}));
    EXPECT_EQ(r.drawdown, (std::vector<double>{0, 0, -0.5, 0, -1.5, -2.0, 0, -0.25}));
}

TEST_F(RecordFileTest, SortingKeepsTheCurrentPeriodAndMissingFiguresLast) {
    RecordPeriodsModel periods;
    periods.setRecord(record(), kBritish);
    periods.sort(RecordPeriodsModel::ResultColumn, Qt::DescendingOrder);
    EXPECT_EQ(periods.cellText(0, RecordPeriodsModel::ResultColumn), "2.7500");
    EXPECT_EQ(periods.cellText(3, RecordPeriodsModel::ResultColumn), "-2.0000");
    EXPECT_EQ(periods.periodAt(0), 3);
    EXPECT_EQ(periods.rowOfPeriod(2), 3);
    periods.sort(-1);
    EXPECT_EQ(periods.periodAt(0), 0);
}

TEST_F(RecordFileTest, FiguresKeptForASessionAreTheOnesComputed) {
    EXPECT_EQ(keptFigures(s_session, kBritish), nullptr);
    computeFiguresAheadOf(s_session, s_path, kBritish);
    const auto kept = keptFigures(s_session, kBritish);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->records.size(), 24u);
    EXPECT_EQ(kept->board.size(), 24u);
    const RecordEntry entry = recordWithTexts(s_session, s_path, recordfixture::kId, kBritish);
    // The kept record and its texts, not worked out again.
    EXPECT_EQ(entry.texts, kept->records[std::size_t(recordfixture::kId - 1)].texts);
    const InstrumentRecord& fromKept = *entry.record;
    EXPECT_EQ(fromKept.periods.size(), 4u);
    EXPECT_EQ(entry.texts->record, entry.record);
    EXPECT_EQ(entry.texts->periodCell(3, RecordPeriodsModel::DirectionColumn), u"SELL (open)");
    EXPECT_EQ(fromKept.figures.netResult, 2.75);
    // Another locale's texts are not those kept.
    EXPECT_EQ(keptFigures(s_session, QLocale(QLocale::Russian, QLocale::Russia)), nullptr);
    // The board's drawdown and the record's are one figure.
    const auto& board = kept->board[std::size_t(recordfixture::kId - 1)].figures;
    ASSERT_TRUE(board.track);
    EXPECT_DOUBLE_EQ(board.track->maxDrawdown, fromKept.figures.deepestDrawdown->depth);
}

// Figures still being worked out are not waited for: a view opened meanwhile reads its own
// rows. The computation runs after the rest of the file is read, in that reading's thread,
// behind work on a copy of the session that is held here until the views have read.
TEST_F(RecordFileTest, AViewReadsItsOwnRowsRatherThanWaitForFiguresUnderWay) {
    const auto session = ForecastSession::open(s_path); // one with no figures kept
    std::promise<void> release;
    std::promise<bool> letGo;
    session->runOnCopy([held = release.get_future().share(),
                        &letGo](const std::shared_ptr<const ForecastSession>&, std::stop_token) {
        letGo.set_value(held.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    });
    computeFiguresAheadOf(session, s_path, kBritish);

    const std::vector<BoardInstrument> board = boardFigures(session, s_path, kBritish);
    const RecordEntry entry = recordWithTexts(session, s_path, recordfixture::kId, kBritish);
    release.set_value();
    EXPECT_TRUE(letGo.get_future().get()) << "a view waited for the figures under way";
    ASSERT_EQ(board.size(), 24u);
    EXPECT_TRUE(board[std::size_t(recordfixture::kId - 1)].failure.isEmpty());
    EXPECT_EQ(entry.record->periods.size(), 4u);

    // Then they are kept.
    const auto kept = keptFigures(session, kBritish);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->records[std::size_t(recordfixture::kId - 1)].record->periods.size(), 4u);
}

// A computation asked to stop before it ends keeps nothing, and a view reads its own rows.
TEST_F(RecordFileTest, FiguresGivenUpKeepNothing) {
    const auto session = ForecastSession::openWhole(s_path);
    std::stop_source quit;
    quit.request_stop();
    EXPECT_EQ(computeFiguresNow(session, s_path, kBritish, quit.get_token()), nullptr);
    EXPECT_EQ(keptFigures(session, kBritish), nullptr);
    EXPECT_EQ(recordWithTexts(session, s_path, recordfixture::kId, kBritish).record->periods.size(),
              4u);
}

// The rest of the file can't be read: no figures are kept, and whoever waits for them is
// answered.
TEST_F(RecordFileTest, NoFiguresAreKeptWhenTheRestCantBeRead) {
    const auto session = ForecastSession::open(s_path);
    setReaderExecutable(QStringLiteral(QRX_FAULTY_READER), {QStringLiteral("error")});
    computeFiguresAheadOf(session, s_path, kBritish);
    EXPECT_EQ(keptFigures(session, kBritish), nullptr);
    setReaderExecutable(QString());
    EXPECT_THROW(session->readAll(), DbError) << "the failure is left for the session's own use";
}

TEST(InstrumentRecord, MissingRowsAreSaidInWords) {
    struct Case {
        const char* what;
        std::vector<StatisticsRow> rows;
        StatisticsGaps gaps;
        QStringList notes;
    };
    std::vector<StatisticsRow> withoutClose = rowsOf({0.1, 0.2}, "BB");
    withoutClose[1].close.reset();
    const std::vector<Case> cases = {
        {"no rows", {}, {}, {"The file holds no statistics rows for this instrument."}},
        {"rows without a Date", {}, {3, 3, 0, 0, 0}, {"None of its 3 rows has a Date."}},
        {"one row",
         rowsOf({0.5}, "B"),
         {1, 0, 0, 0, 0},
         {"One period only, still open: no period has closed yet."}},
        {"a Null Date, NetProfit and Sign",
         rowsOf({0.5, std::nullopt, 0.4, 0.6}, "BSSB"),
         {5, 1, 1, 1, 0},
         {"1 row without a Date left out.",
          "1 row without a NetProfit: no change counted on that day.",
          "1 row without a Sign counted as SELL."}},
        {"only Null NetProfits",
         rowsOf({std::nullopt, std::nullopt}, "BS"),
         {2, 0, 2, 0, 0},
         {"2 rows without a NetProfit: no change counted on those days."}},
        {"a Null Close",
         withoutClose,
         {2, 0, 0, 0, 1},
         {"1 row without a Close: holding the instrument has no value there.",
          "One period only, still open: no period has closed yet."}},
        {"never recovered",
         rowsOf({1.0, 0.2, 0.5}, "BSS"),
         {3, 0, 0, 0, 0},
         {"The deepest drawdown has not recovered."}},
    };
    for (const Case& c : cases) {
        const InstrumentRecord r = instrumentRecord({c.rows, c.gaps});
        EXPECT_EQ(recordNotes(r), c.notes) << c.what;
        // Whatever is missing, every text is there to show.
        RecordPeriodsModel periods;
        periods.setRecord(r, kBritish);
        RecordMonthsModel months;
        months.setRecord(r, kBritish);
        EXPECT_EQ(periods.rowCount(), int(r.periods.size())) << c.what;
    }
    const InstrumentRecord unrecovered = instrumentRecord({rowsOf({1.0, 0.2, 0.5}, "BSS")});
    EXPECT_EQ(figureText(unrecovered.figures, "recovery_days"), "not recovered");
    EXPECT_EQ(figureText(unrecovered.figures, "profit_factor"), "no losing period");
    const InstrumentRecord rising = instrumentRecord({rowsOf({0.1, 0.2}, "BS")});
    EXPECT_EQ(figureText(rising.figures, "deepest_drawdown"), "the net profit never fell");
    EXPECT_TRUE(std::isnan(instrumentRecord({withoutClose}).holding[1]));
}
