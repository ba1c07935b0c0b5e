#include "charts/ChartState.h"
#include "charts/RecordingChart.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qrx;

namespace {

// Makes room for `count` points, turns auto-advance on and goes to point 1, so that a run of Value
// stores fills points 1, 2, 3 and so on.
void startPoints(ChartState& state, int count) {
    state.set(ChartProperty::PointCount, count);
    state.set(ChartProperty::AutoInc, 1);
    state.set(ChartProperty::CurrentPoint, 1);
}

} // namespace

TEST(ChartState, StoresValuesAndLabelsPerPointAdvancingTheCurrentPoint) {
    ChartState state;
    startPoints(state, 3);
    state.set(ChartProperty::Value, 1.5);
    state.set(ChartProperty::Value, QVariant()); // Null: a gap
    state.set(ChartProperty::Value, QStringLiteral("not a number"));
    // Three stores move the position from 1 to 4, one past the last point. The Null and the
    // unreadable text advance it too, so a gap never shifts the values after it.
    EXPECT_EQ(state.currentPoint(), 4);
    // Labels use the same position as values: without going back to 1 the first label would be
    // aimed at point 4.
    state.set(ChartProperty::CurrentPoint, 1);
    for (const char* label : {"05-Mar", "06-Mar", "07-Mar"})
        state.set(ChartProperty::Label, QString::fromLatin1(label));

    ASSERT_EQ(state.pointCount(), 3);
    // The vectors count from 0 and the points from 1, so values()[0] is point 1.
    EXPECT_EQ(state.values()[0], 1.5);
    EXPECT_TRUE(std::isnan(state.values()[1]));
    EXPECT_TRUE(std::isnan(state.values()[2]));
    EXPECT_EQ(state.labels(), (std::vector<QString>{"05-Mar", "06-Mar", "07-Mar"}));
}

TEST(ChartState, WithoutAutoAdvanceValuesGoToTheSamePoint) {
    ChartState state;
    state.set(ChartProperty::PointCount, 2);
    state.set(ChartProperty::CurrentPoint, 2);
    state.set(ChartProperty::Value, 1.0);
    // AutoInc was not set on this state, so the position stays at 2 and 2.0 replaces 1.0. Point 1
    // was never stored and reads as NaN.
    state.set(ChartProperty::Value, 2.0);
    EXPECT_EQ(state.currentPoint(), 2);
    EXPECT_TRUE(std::isnan(state.values()[0]));
    EXPECT_EQ(state.values()[1], 2.0);
}

TEST(ChartState, StoresBeyondThePointsAreDropped) {
    ChartState state;
    startPoints(state, 1);
    state.set(ChartProperty::Value, 1.0);
    // The first store moved the position to 2 while there is one point. This value and the label
    // after it neither add a point nor overwrite point 1.
    state.set(ChartProperty::Value, 2.0);
    state.set(ChartProperty::Label, QStringLiteral("x"));
    EXPECT_EQ(state.pointCount(), 1);
    EXPECT_EQ(state.values()[0], 1.0);
    EXPECT_EQ(state.labels()[0], QString());
}

TEST(ChartState, PointCountReadsBackAsSixteenBits) {
    ChartState state;
    state.set(ChartProperty::PointCount, qint32(30));
    const QVariant count = state.get(ChartProperty::PointCount);
    // The type is checked by itself because value<qint16>() also converts other number types and
    // would not notice a wider one.
    EXPECT_EQ(count.metaType(), QMetaType::fromType<qint16>());
    EXPECT_EQ(count.value<qint16>(), 30);

    state.set(ChartProperty::PointCount, qint32(40000)); // more than 16 bits can count
    // Cut to 16 bits, 40000 would wrap to -25536; the count stops at kMaxPoints instead. A
    // negative count becomes 0.
    EXPECT_EQ(state.get(ChartProperty::PointCount).value<qint16>(), ChartState::kMaxPoints);
    state.set(ChartProperty::PointCount, -5);
    EXPECT_EQ(state.pointCount(), 0);
}

TEST(ChartState, SpacingRoundsToTheNearestWholePointAndAtLeastOne) {
    struct Case {
        int rows;
        int step;
    };
    // The spacing is rows / 15: 100 gives 6.67 and so 7, 22 gives 1.47 and so 1, 23 gives 1.53 and
    // so 2. 7 rows (0.47) and 0 rows would round to 0, which is raised to 1.
    for (const Case c : {Case{30, 2}, Case{45, 3}, Case{100, 7}, Case{7, 1}, Case{8, 1},
                         Case{22, 1}, Case{23, 2}, Case{0, 1}, Case{2600, 173}}) {
        ChartState state;
        state.set(ChartProperty::LabelEvery, c.rows / 15.0);
        state.set(ChartProperty::TickEvery, c.rows / 15.0);
        EXPECT_EQ(state.labelStep(), c.step) << c.rows << " rows";
        EXPECT_EQ(state.tickStep(), c.step) << c.rows << " rows";
        // Only the steps are rounded; the property itself reads back with its fraction.
        EXPECT_DOUBLE_EQ(state.get(ChartProperty::LabelEvery).toDouble(), c.rows / 15.0);
    }
    EXPECT_EQ(ChartState().labelStep(), 1); // never set
}

TEST(ChartState, SettingsStayAsLastSet) {
    ChartState state;
    state.set(ChartProperty::Palette, 2);
    state.set(ChartProperty::DrawMode, 2);
    state.set(ChartProperty::Kind, 3);
    // A later chart of another kind, blanked and rebuilt, keeps the palette.
    state.set(ChartProperty::DrawMode, 1);
    state.set(ChartProperty::PointCount, 10);
    state.set(ChartProperty::Kind, 6);
    state.set(ChartProperty::DrawMode, 2);
    EXPECT_EQ(state.intSetting(ChartProperty::Palette), 2);
    EXPECT_TRUE(state.drawRequested());
    state.set(ChartProperty::DrawMode, 1);
    // The last DrawMode decides: 2 asks for a drawing, 1 withdraws it.
    EXPECT_FALSE(state.drawRequested());
}

TEST(ChartState, KindsAndUnknownKind) {
    ChartState state;
    EXPECT_EQ(state.kind(), ChartKind::Line);
    state.set(ChartProperty::Kind, 3);
    EXPECT_EQ(state.kind(), ChartKind::Bars);
    state.set(ChartProperty::Kind, 8);
    EXPECT_EQ(state.kind(), ChartKind::Area);
    state.set(ChartProperty::Kind, 6);
    EXPECT_EQ(state.kind(), ChartKind::Line);
    // A number that is no known kind gives Line, as a fresh state does.
    state.set(ChartProperty::Kind, 99);
    EXPECT_EQ(state.kind(), ChartKind::Line);
}

TEST(ChartState, NearestPointAndItsText) {
    ChartState state;
    startPoints(state, 3);
    for (const QVariant& value : {QVariant(1.5), QVariant(), QVariant(-1234.56789)})
        state.set(ChartProperty::Value, value);
    state.set(ChartProperty::CurrentPoint, 1);
    for (const char* label : {"05-Mar", "06-Mar", "07-Mar"})
        state.set(ChartProperty::Label, QString::fromLatin1(label));

    // A position between points goes to the closer one, and one outside the range to the first or
    // last point. With no points the answer is 0, which is no point's number.
    EXPECT_EQ(state.nearestPoint(-4), 1);
    EXPECT_EQ(state.nearestPoint(1.4), 1);
    EXPECT_EQ(state.nearestPoint(1.6), 2);
    EXPECT_EQ(state.nearestPoint(99), 3);
    EXPECT_EQ(ChartState().nearestPoint(1), 0);

    const QLocale c = QLocale::c();
    // The text is the label, then the value with four decimals in the locale's style: -1234.56789
    // becomes -1234,5679 in German, with no thousands separator. Point 0 gives an empty text.
    EXPECT_EQ(state.pointText(1, c), "05-Mar: 1.5000");
    EXPECT_EQ(state.pointText(2, c), "06-Mar"); // a gap has no value to show
    EXPECT_EQ(state.pointText(3, QLocale(QLocale::German)), "07-Mar: -1234,5679");
    EXPECT_EQ(state.pointText(0, c), QString());
}

TEST(RecordingChart, RecordsSettingsAndReadBacksInOrderAndKeepsTheState) {
    RecordingChart chart;
    chart.setProperty(ChartProperty::PointCount, 2);
    chart.setProperty(ChartProperty::AutoInc, 1);
    chart.setProperty(ChartProperty::CurrentPoint, 1);
    EXPECT_EQ(chart.pointCount(), 2);
    chart.setProperty(ChartProperty::Value, 4.0);

    using Op = RecordingChart::Call::Op;
    const std::vector<RecordingChart::Call> expected{
        {Op::Set, ChartProperty::PointCount, 2},
        {Op::Set, ChartProperty::AutoInc, 1},
        {Op::Set, ChartProperty::CurrentPoint, 1},
        {Op::Get, ChartProperty::PointCount, QVariant::fromValue(qint16(2))},
        {Op::Set, ChartProperty::Value, 4.0},
    };
    EXPECT_EQ(chart.calls(), expected);
    EXPECT_EQ(chart.sets().size(), 4u);
    EXPECT_EQ(chart.state().values()[0], 4.0);
    EXPECT_EQ(chart.state().currentPoint(), 2);
}

#include "charts/ChartZoom.h"

TEST(ChartZoom, ZoomsAboutAPointPansAndStaysWithinTheHistory) {
    const KeyRange whole = wholeHistory(100); // 0.5 to 100.5
    EXPECT_EQ(whole, (KeyRange{0.5, 100.5}));
    // Halved about point 20.5: it keeps its place a fifth of the way along.
    const KeyRange zoomed = zoomedAbout(whole, 20.5, 0.5, whole);
    EXPECT_DOUBLE_EQ(zoomed.lower, 10.5);
    EXPECT_DOUBLE_EQ(zoomed.upper, 60.5);
    // Zooming out past the history shows the whole of it, no more.
    EXPECT_EQ(zoomedAbout(zoomed, 50, 10, whole), whole);
    // Panning stops at either end, as wide as before.
    EXPECT_EQ(pannedBy(zoomed, -30, whole), (KeyRange{0.5, 50.5}));
    EXPECT_EQ(pannedBy(zoomed, 70, whole), (KeyRange{50.5, 100.5}));
    // Never fewer than five points; a history of three shows all three.
    const KeyRange narrow = zoomedAbout(zoomed, 30, 0.001, whole);
    EXPECT_DOUBLE_EQ(narrow.span(), kFewestPointsShown);
    EXPECT_LE(narrow.lower, 30);
    EXPECT_GE(narrow.upper, 30);
    EXPECT_EQ(zoomedAbout(wholeHistory(3), 2, 0.1, wholeHistory(3)), wholeHistory(3));
    // About as many labels in view as in the whole history.
    EXPECT_EQ(labelStepFor(whole, whole, 7), 7);
    EXPECT_EQ(labelStepFor(zoomed, whole, 7), 4); // 7 × 50 / 100 = 3.5
    EXPECT_EQ(labelStepFor({1, 3}, whole, 7), 1);
    // As many labels as the room takes, never none and never more than asked for.
    EXPECT_EQ(labelsThatFit(1000, 100, 8), 8);
    EXPECT_EQ(labelsThatFit(350, 100, 8), 3);
    EXPECT_EQ(labelsThatFit(50, 100, 8), 1);
    EXPECT_EQ(labelsThatFit(-20, 0, 8), 1);
}

// A part of the history is named by its dates and found again in another history of the
// same instrument: shifted where rows were added before it, refused where its dates are
// gone, over all the rows of a date that several share.
TEST(ChartZoom, APartOfTheHistoryIsFoundAgainByItsDates) {
    const QDate start(2024, 1, 1);
    std::vector<QDate> dates;
    for (int day = 0; day < 30; ++day)
        dates.push_back(start.addDays(day));
    const auto part = datedPart({9.75, 20.25}, dates); // points 10 to 20, a little beyond
    ASSERT_TRUE(part);
    EXPECT_EQ(part->first, start.addDays(9));
    EXPECT_EQ(part->last, start.addDays(19));
    EXPECT_DOUBLE_EQ(part->before, 0.25);
    EXPECT_DOUBLE_EQ(part->after, 0.25);
    EXPECT_EQ(partWithDates(*part, dates), (KeyRange{9.75, 20.25}));

    // Two older rows more, a newer one, and the part's last date on two rows.
    std::vector<QDate> newer{start.addDays(-2), start.addDays(-1)};
    newer.insert(newer.end(), dates.begin(), dates.end());
    newer.insert(newer.begin() + 22, start.addDays(19));
    newer.push_back(start.addDays(30));
    EXPECT_EQ(partWithDates(*part, newer), (KeyRange{11.75, 23.25}));

    const std::vector<QDate> later(dates.begin() + 15, dates.end());
    EXPECT_FALSE(partWithDates(*part, later));
    std::vector<QDate> undated = dates;
    undated[9] = QDate();
    EXPECT_FALSE(datedPart({9.75, 20.25}, undated));
    EXPECT_FALSE(datedPart({9.6, 9.9}, dates)); // no whole point in view
}
