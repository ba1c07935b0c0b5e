/*
 * Tests the two routines that fill the chart, plotNetProfit and chartStatistic, against a
 * RecordingChart that logs each property read or write and also keeps the resulting state. Some
 * tests compare the whole call log, which pins down the order as well as the values; others look
 * only at the final state. The rows come from a ForecastFixture opened through a ChartWindow,
 * which has to be bound to an instrument before its data can be queried. HookLog records when
 * chartStatistic calls its hooks, measured by how many chart calls came before.
 */
#include "ChartWindow.h"

#include "charts/NetProfitChart.h"
#include "charts/RecordingChart.h"
#include "charts/StatisticChart.h"
#include "core/DbError.h"
#include "core/TextFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace qrx;
using forecastwriter::ForecastFixture;
using forecastwriter::StatRow;
using Call = RecordingChart::Call;

namespace qrx {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of
// RecordingChart. The type name is printed too, because values of different types can have the
// same text.
void PrintTo(const RecordingChart::Call& call, std::ostream* out) {
    *out << (call.op == Call::Op::Set ? "set " : "get ") << int(call.property) << " = "
         << call.value.toString().toStdString() << " (" << call.value.typeName() << ")";
}
} // namespace qrx

namespace {

// A fixed locale keeps labels such as "05-Mar" the same on every machine.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
constexpr qint16 kIbm = 16;

Call set(ChartProperty property, const QVariant& value) {
    return {Call::Op::Set, property, value};
}

// The routines read the point count back from the chart before the values and again before the
// labels, and the log holds it as a qint16.
Call countRead(int count) {
    return {Call::Op::Get, ChartProperty::PointCount, QVariant::fromValue(qint16(count))};
}

void append(std::vector<Call>& calls, std::initializer_list<Call> more) {
    calls.insert(calls.end(), more);
}

// IBM's three rows, written newest first: the query must put them oldest first.
ForecastFixture ibmFixture() {
    // Each row is filled in before the next addStat, so it does not matter whether adding a row
    // moves the earlier ones.
    ForecastFixture fixture;
    fixture.addName(kIbm, "IBM");
    fixture.addName(3, "GBP-US$");
    StatRow& december = fixture.addStat(kIbm, QDate(1997, 12, 12), 102.0);
    december.netProfit = -0.25;
    december.dailyProfit = -0.1;
    december.hitRatio = 0.7;
    // A row of another instrument, dated before all of IBM's: if the query did not filter by id,
    // there would be four points and the first label would be 01-Mar.
    fixture.addStat(3, QDate(1997, 3, 1), 1.6);
    StatRow& fifth = fixture.addStat(kIbm, QDate(1997, 3, 5), 100.5);
    fifth.netProfit = 0.5;
    fifth.dailyProfit = 0.3;
    fifth.hitRatio = 0.55;
    StatRow& sixth = fixture.addStat(kIbm, QDate(1997, 3, 6), 101.0);
    // Null values in the middle row show that a gap keeps its place and its label instead of being
    // dropped.
    sixth.netProfit = std::nullopt;
    sixth.dailyProfit = std::nullopt;
    sixth.hitRatio = 0.6;
    return fixture;
}

// The hooks of the statistic chart, logging what happened and how far the chart had got.
struct HookLog {
    std::vector<std::string> events;
    // The hooks keep references to this log, the chart and data3, so all three must outlive them.
    // The count in the text tells whether a hook ran before, between or after the chart calls, and
    // the last part whether Data3 still held its rows when the pointer was reset.
    StatisticChartHooks hooks(const RecordingChart& chart, const DataSource& data3) {
        return {
            [this] { events.push_back("message"); },
            [this, &chart] {
                events.push_back("busy after " + std::to_string(chart.calls().size()));
            },
            [this, &chart, &data3] {
                events.push_back("default after " + std::to_string(chart.calls().size()) +
                                 (data3.recordset() ? ", Data3 held" : ", Data3 released"));
            },
        };
    }
};

// The settings expected at the start of each accepted statistic, whatever its kind. The spacing is
// a floating-point division, so 3 rows give 0.2 and not 0. Palette, kind, points and title differ
// by statistic and are added by the test.
std::vector<Call> commonStatisticSettings(int rows) {
    const double spacing = rows / 15.0;
    return {set(ChartProperty::PointCount, rows),    set(ChartProperty::SeriesCount, 1),
            set(ChartProperty::AutoInc, 1),          set(ChartProperty::CurrentSeries, 1),
            set(ChartProperty::CurrentPoint, 1),     set(ChartProperty::GridStyle, 1),
            set(ChartProperty::LabelEvery, spacing), set(ChartProperty::TickEvery, spacing),
            set(ChartProperty::LegendStyle, 0),      set(ChartProperty::MarkerStyle, 0),
            set(ChartProperty::ZeroLine, 1),         set(ChartProperty::ThickLines, 1),
            set(ChartProperty::TitleFontSize, 11)};
}

// Starts each test with IBM's net profit chart already on show, as the title checks after a
// refusal need. plotNetProfit does not draw, so the constructor sets DrawMode itself. It then
// clears the call log but not the chart's state, so the counts in HookLog start from 0.
class StatisticChartTest : public ::testing::Test {
protected:
    StatisticChartTest() : window(ibmFixture()) {
        window.bind(kIbm);
        plotNetProfit(window.data1, window.state, window.names(), kIbm, chart, kEnglish);
        chart.setProperty(ChartProperty::DrawMode, 2); // the signal panel's step
        chart.clearCalls();
    }

    // chartStatistic takes the column from the window's state and not as an argument, so it is
    // stored there first.
    StatisticChartOutcome chartColumn(const QString& statistic) {
        window.state.selectedStatistic = statistic;
        return chartStatistic(window.data1, window.data3, window.state, window.names(), kIbm, chart,
                              kEnglish, log.hooks(chart, window.data3));
    }

    ChartWindow window;
    RecordingChart chart;
    HookLog log;
};

} // namespace

TEST(NetProfitChart, SetsThePointsLabelsAndSettingsInOrderWithoutDrawing) {
    ChartWindow window(ibmFixture());
    window.bind(kIbm);
    int notices = 0;
    // Counts the cursor moves that Data1 announces. The test asks only for more than none, which
    // leaves their exact number open.
    QObject::connect(&window.data1, &DataSource::repositioned, [&] { ++notices; });
    RecordingChart chart;

    plotNetProfit(window.data1, window.state, window.names(), kIbm, chart, kEnglish);

    EXPECT_EQ(window.state.statRowCount, 3);
    EXPECT_FALSE(window.state.rowCountPending);
    EXPECT_GT(notices, 0);
    // The whole log is compared, so the absence of a DrawMode entry is what proves that nothing
    // was drawn. The points come oldest first, although the fixture adds December first.
    std::vector<Call> expected{set(ChartProperty::PointCount, 3),
                               set(ChartProperty::SeriesCount, 1),
                               set(ChartProperty::AutoInc, 1),
                               set(ChartProperty::CurrentSeries, 1),
                               set(ChartProperty::CurrentPoint, 1),
                               set(ChartProperty::TitleFontSize, 11),
                               countRead(3),
                               set(ChartProperty::Value, 0.5),
                               set(ChartProperty::Value, QVariant()), // Null: a gap
                               set(ChartProperty::Value, -0.25),
                               set(ChartProperty::CurrentPoint, 1),
                               countRead(3),
                               set(ChartProperty::Label, "05-Mar"),
                               set(ChartProperty::Label, "06-Mar"),
                               set(ChartProperty::Label, "12-Dec")};
    append(expected, {set(ChartProperty::GridStyle, 1), set(ChartProperty::LabelEvery, 3 / 15.0),
                      set(ChartProperty::TickEvery, 3 / 15.0), set(ChartProperty::LegendStyle, 0),
                      set(ChartProperty::MarkerStyle, 0), set(ChartProperty::ZeroLine, 1),
                      set(ChartProperty::ThickLines, 1), set(ChartProperty::Kind, 6),
                      set(ChartProperty::Title, "IBM - Net Profit")});
    EXPECT_EQ(chart.calls(), expected);
    EXPECT_FALSE(window.data1.recordset()->hasCurrentRow()); // left past the last row

    // The month names are the given locale's.
    const QLocale french(QLocale::French, QLocale::France);
    // Data1 stands past its last row here, so this second plot also shows that the routine does
    // not depend on where the cursor was left.
    plotNetProfit(window.data1, window.state, window.names(), kIbm, chart, french);
    EXPECT_EQ(chart.state().labels()[0], "05-" + french.monthName(3, QLocale::ShortFormat));
}

TEST(NetProfitChart, CountsTheRowsAndSpacesTheLabelsOldestLeft) {
    struct Case {
        int rows;
        double spacing;
        int step;
    };
    // The spacing is the row count divided by 15, and the label step is a whole number: 30 rows
    // give 2, 45 give 3, and 100 give about 6.67, which becomes a step of 7.
    for (const Case c : {Case{30, 2.0, 2}, Case{45, 3.0, 3}, Case{100, 100 / 15.0, 7}}) {
        ForecastFixture fixture;
        fixture.addName(kIbm, "IBM");
        fixture.addInstrumentDays(kIbm, QDate(2000, 1, 1), c.rows);
        ChartWindow window(fixture);
        window.bind(kIbm);
        RecordingChart chart;
        plotNetProfit(window.data1, window.state, window.names(), kIbm, chart, kEnglish);

        const ChartState& state = chart.state();
        EXPECT_EQ(window.state.statRowCount, c.rows);
        ASSERT_EQ(state.pointCount(), c.rows);
        EXPECT_DOUBLE_EQ(state.setting(ChartProperty::LabelEvery).toDouble(), c.spacing);
        EXPECT_DOUBLE_EQ(state.setting(ChartProperty::TickEvery).toDouble(), c.spacing);
        EXPECT_EQ(state.labelStep(), c.step);
        // The fixture's net profit grows by 0.01 a day, so the first and last values show both
        // that no row is lost and that the oldest is on the left.
        EXPECT_DOUBLE_EQ(state.values().front(), 0.01);
        EXPECT_DOUBLE_EQ(state.values().back(), 0.01 * c.rows);
        EXPECT_EQ(state.labels().front(), "01-Jan");
        EXPECT_EQ(state.labels().back(),
                  dayMonthLabel(QDate(2000, 1, 1).addDays(c.rows - 1), kEnglish));
    }
}

TEST(NetProfitChart, WithoutRowsOrWithoutANameTheChartHasNoPoints) {
    ForecastFixture fixture;
    fixture.addName(5, "AU$ - US$");                        // a name, no rows
    fixture.addInstrumentDays(kIbm, QDate(2000, 1, 1), 20); // rows, no name
    ChartWindow window(fixture);
    // The instrument with rows comes last on purpose, because the check after the loop looks at
    // the count its plot left behind.
    for (const qint16 id : {qint16(5), kIbm}) {
        window.bind(id);
        RecordingChart chart;
        // A stale count that matches neither instrument, so the 20 found at the end can only have
        // come from the plot.
        window.state.statRowCount = 99;
        EXPECT_NO_THROW(
            plotNetProfit(window.data1, window.state, window.names(), id, chart, kEnglish));
        EXPECT_EQ(chart.state().pointCount(), 0) << id;
        EXPECT_FALSE(window.state.rowCountPending);
    }
    EXPECT_EQ(window.state.statRowCount, 20); // the rows were counted all the same
}

TEST_F(StatisticChartTest, NetProfitIsChartedAsBarsInOrderAndDrawn) {
    EXPECT_EQ(chartColumn("NetProfit"), StatisticChartOutcome::Drawn);

    std::vector<Call> expected = commonStatisticSettings(3);
    // Bars set the palette before the kind, and DrawMode comes last, when points and title are in
    // place.
    append(expected,
           {set(ChartProperty::Palette, 2), set(ChartProperty::Kind, 3), countRead(3),
            set(ChartProperty::Value, 0.5), set(ChartProperty::Value, QVariant()),
            set(ChartProperty::Value, -0.25), set(ChartProperty::CurrentPoint, 1), countRead(3),
            set(ChartProperty::Label, "05-Mar"), set(ChartProperty::Label, "06-Mar"),
            set(ChartProperty::Label, "12-Dec"), set(ChartProperty::Title, "IBM - NetProfit"),
            set(ChartProperty::DrawMode, 2)});
    EXPECT_EQ(chart.calls(), expected);
    EXPECT_EQ(window.data3.recordSource(),
              "Select Date,NetProfit from STAT where id = 16 order by date");
    // The busy pointer comes before the first chart call. The default pointer returns after all 26
    // of them, 13 common and 13 for this statistic, with Data3 already released.
    const std::vector<std::string> events{
        "busy after 0", "default after " + std::to_string(expected.size()) + ", Data3 released"};
    EXPECT_EQ(log.events, events);
}

TEST_F(StatisticChartTest, KindTitleAndValuesFollowTheStatistic) {
    struct Case {
        const char* statistic;
        ChartKind kind;
        std::vector<double> values;
    };
    // One chart serves all four cases, so each must replace the kind and title left by the one
    // before. An empty list of values means that only kind, title and drawing are checked.
    for (const Case& c :
         {Case{"HitRatio", ChartKind::Line, {0.55, 0.6, 0.7}},
          Case{"Close", ChartKind::Line, {100.5, 101.0, 102.0}},
          Case{"ProfitPct", ChartKind::Area, {}}, Case{"AvgLoss", ChartKind::Bars, {}}}) {
        EXPECT_EQ(chartColumn(c.statistic), StatisticChartOutcome::Drawn);
        const ChartState& state = chart.state();
        EXPECT_EQ(state.kind(), c.kind) << c.statistic;
        EXPECT_EQ(state.title(), QStringLiteral("IBM - ") + c.statistic);
        EXPECT_TRUE(state.drawRequested());
        if (!c.values.empty())
            EXPECT_EQ(state.values(), c.values) << c.statistic; // as stored: fractions
    }
}

// Covers real columns that are not charted, an empty name, the wrong case, two columns in one
// string and text that would alter the query. Each brings only the message hook: no busy pointer,
// no chart call and no query.
TEST_F(StatisticChartTest, RefusedColumnsLeaveChartPointerAndData3AsTheyWere) {
    for (const char* statistic :
         {"Date", "Sign", "", "netprofit", "NetProfit,Close", "Close from STAT; --"}) {
        log.events.clear();
        // Emptied before each case, so that finding Data1's recordset in Data3 afterwards proves
        // that this very call put it there.
        window.data3.setRecordset(nullptr);
        EXPECT_EQ(chartColumn(statistic), StatisticChartOutcome::Refused) << statistic;
        EXPECT_EQ(log.events, std::vector<std::string>{"message"}) << statistic;
        EXPECT_TRUE(chart.calls().empty()) << statistic;
        EXPECT_EQ(window.data3.recordset(), window.data1.recordset()); // taken in step 1
        EXPECT_TRUE(window.data3.recordSource().isEmpty());
        EXPECT_TRUE(statisticQuery(statistic, kIbm).isEmpty());
    }
    EXPECT_TRUE(chart.isDrawn());
    EXPECT_EQ(chart.state().title(), "IBM - Net Profit");
}

// Only bar charts write the palette. After DailyProfit has set it to 2, a refused column, a line
// chart and a new net profit plot must all leave it alone, so the order of the steps matters.
TEST_F(StatisticChartTest, BarPaletteStaysForLaterCharts) {
    chartColumn("DailyProfit");
    EXPECT_EQ(chart.state().intSetting(ChartProperty::Palette), 2);
    chart.clearCalls();
    chartColumn("Sign"); // refused: the bar chart stays on show as it was
    EXPECT_TRUE(chart.calls().empty());
    EXPECT_EQ(chart.state().title(), "IBM - DailyProfit");

    chartColumn("Close");
    for (const Call& call : chart.calls())
        EXPECT_NE(call.property, ChartProperty::Palette);
    EXPECT_EQ(chart.state().kind(), ChartKind::Line);
    EXPECT_EQ(chart.state().intSetting(ChartProperty::Palette), 2);

    plotNetProfit(window.data1, window.state, window.names(), kIbm, chart, kEnglish);
    EXPECT_EQ(chart.state().intSetting(ChartProperty::Palette), 2);
}

// The id 7 has neither a name nor rows in the fixture. As Close is an accepted column, this is no
// refusal: the three points from the constructor give way to none, and the chart is still drawn.
TEST_F(StatisticChartTest, WithoutANameTheChartIsDrawnBlank) {
    window.state.selectedStatistic = "Close";
    EXPECT_EQ(chartStatistic(window.data1, window.data3, window.state, window.names(), 7, chart,
                             kEnglish, log.hooks(chart, window.data3)),
              StatisticChartOutcome::Drawn);
    EXPECT_EQ(chart.state().pointCount(), 0);
    EXPECT_TRUE(chart.isDrawn());
}

// Uses no fixture class, since its constructor would bind Data1. The query fails before any chart
// call, hence both counts of 0, yet the exception must not leave the busy pointer on or Data3
// holding rows.
TEST(StatisticChart, AFailingQueryStillResetsThePointerAndReleasesData3) {
    ChartWindow window(ibmFixture()); // Data1 never bound: Data3 has no file to query
    RecordingChart chart;
    HookLog log;
    window.state.selectedStatistic = "Close";
    EXPECT_THROW(chartStatistic(window.data1, window.data3, window.state, window.names(), kIbm,
                                chart, kEnglish, log.hooks(chart, window.data3)),
                 DbError);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"busy after 0", "default after 0, Data3 released"}));
}

// Names are matched exactly, so a leading blank is enough for a column to be refused, and a
// refused name has no chart kind.
TEST(StatisticChart, QueryNamesOnlyAcceptedColumns) {
    EXPECT_EQ(statisticQuery("Close", 12),
              "Select Date,Close from STAT where id = 12 order by date");
    EXPECT_EQ(statisticChartKind("PosTrdRatio"), ChartKind::Line);
    EXPECT_EQ(statisticChartKind("MaxLoss"), ChartKind::Bars);
    EXPECT_EQ(statisticChartKind("Date"), std::nullopt);
    EXPECT_EQ(statisticChartKind(" Close"), std::nullopt);
}
