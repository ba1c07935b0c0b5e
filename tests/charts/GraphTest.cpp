#include "ChartWindow.h"

#include "charts/Graph.h"
#include "charts/NetProfitChart.h"
#include "charts/RecordChart.h"
#include "charts/StatisticChartHooks.h"

#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <cmath>

using namespace qrx;

namespace {

// Distinct colours in a grab of the widget: a blank chart is one plain area.
int colourCount(QWidget& widget) {
    // grab() paints the widget into an image even though it is never shown, so no window has to
    // appear.
    const QImage image = widget.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// Loads points 1..count with the values given (NaN for Null) and labels "P1", "P2"...
void load(Graph& graph, const QList<double>& values, ChartKind kind, const QString& title) {
    // The count comes first to make room. CurrentPoint goes back to 1 before each run, because
    // values and labels share one position that AutoInc moves on.
    graph.setProperty(ChartProperty::PointCount, int(values.size()));
    graph.setProperty(ChartProperty::AutoInc, 1);
    graph.setProperty(ChartProperty::CurrentPoint, 1);
    for (double value : values)
        graph.setProperty(ChartProperty::Value, std::isnan(value) ? QVariant() : QVariant(value));
    graph.setProperty(ChartProperty::CurrentPoint, 1);
    for (int i = 1; i <= values.size(); ++i)
        graph.setProperty(ChartProperty::Label, QStringLiteral("P%1").arg(i));
    // Dividing by 15.0 keeps the fraction for the later rounding: 100 points give 6.67 and a step
    // of 7, where whole-number division would give 6.
    graph.setProperty(ChartProperty::LabelEvery, values.size() / 15.0);
    graph.setProperty(ChartProperty::TickEvery, values.size() / 15.0);
    graph.setProperty(ChartProperty::Kind, int(kind));
    // DrawMode is left to the caller, so a test can look at the widget between loading and
    // drawing.
    graph.setProperty(ChartProperty::Title, title);
}

// Ticks and labels of the date axis, as "point:label".
QStringList axisTicks(const Graph& graph) {
    QStringList ticks;
    auto ticker = graph.xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    for (auto it = ticker->ticks().cbegin(); it != ticker->ticks().cend(); ++it)
        ticks << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return ticks;
}

void sendMouse(Graph& graph, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), graph.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&graph, &event);
}

void sendWheel(Graph& graph, QPoint at, int notches) {
    QWheelEvent event(QPointF(at), graph.mapToGlobal(QPointF(at)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&graph, &event);
}

// A sine between -10 and 10 with a period of about 19 points, so 30 points have values on both
// sides of zero.
QList<double> wave(int count) {
    QList<double> values;
    for (int i = 0; i < count; ++i)
        values.append(std::sin(i / 3.0) * 10);
    return values;
}

} // namespace

class GraphTest : public QObject {
    Q_OBJECT
private slots:
    void blankUntilDrawnAndBlankAgainOnDrawModeOne();
    void drawsTheKindAsSeries_data();
    void drawsTheKindAsSeries();
    void showsWhatWasDrawnUntilTheNextDrawMode();
    void labelsTheAxisAtTheRoundedSpacing();
    void chartWithoutPointsDrawsBlank();
    void pointingShowsTheNearestPoint();
    void netProfitChartDrawsOrStaysBlank();
    void refusalShowsTheNoGraphMessage();
    void wheelDragAndHomeExploreTheDateAxis_data();
    void wheelDragAndHomeExploreTheDateAxis();
    void zoomKeysAsAKeyboardSendsThem_data();
    void zoomKeysAsAKeyboardSendsThem();
    void recordChartAnswersTheSameKeys_data() { zoomKeysAsAKeyboardSendsThem_data(); }
    void recordChartAnswersTheSameKeys();
    void recordChartLabelsNeverOverlap_data();
    void recordChartLabelsNeverOverlap();
};

void GraphTest::blankUntilDrawnAndBlankAgainOnDrawModeOne() {
    Graph graph;
    graph.resize(457, 297);
    QVERIFY(graph.isBlank());
    QCOMPARE(colourCount(graph), 1);

    load(graph, wave(30), ChartKind::Line, "IBM - Net Profit");
    QCOMPARE(colourCount(graph), 1); // loading alone draws nothing
    graph.setProperty(ChartProperty::DrawMode, 2);
    QVERIFY(!graph.isBlank());
    // More than two colours means more than a background with one flat colour on it.
    QVERIFY(colourCount(graph) > 2);
    QCOMPARE(graph.accessibleName(), QStringLiteral("IBM - Net Profit"));

    graph.setProperty(ChartProperty::DrawMode, 1);
    QVERIFY(graph.isBlank());
    QCOMPARE(colourCount(graph), 1);

    graph.setProperty(ChartProperty::DrawMode, 2); // the points are still there
    QVERIFY(colourCount(graph) > 2);
}

// Line and area keep the Null as a NaN point, which breaks the curve, so they hold 4 points. Bars
// leave it out and hold 3.
void GraphTest::drawsTheKindAsSeries_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("bars");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("drawnPoints"); // of four, the second Null
    QTest::newRow("bars: no bar for Null") << int(ChartKind::Bars) << true << true << 3;
    QTest::newRow("line: a gap for Null") << int(ChartKind::Line) << false << false << 4;
    QTest::newRow("area: a gap for Null") << int(ChartKind::Area) << false << true << 4;
}

void GraphTest::drawsTheKindAsSeries() {
    QFETCH(int, kind);
    QFETCH(bool, bars);
    QFETCH(bool, filled);
    QFETCH(int, drawnPoints);
    Graph graph;
    graph.resize(457, 297);
    load(graph, {1.0, NAN, -2.0, 3.0}, ChartKind(kind), "X");
    graph.setProperty(ChartProperty::DrawMode, 2);

    // The whole chart is a single series, so index 0 below is the one drawn.
    QCOMPARE(graph.plottableCount(), 1);
    QCPAbstractPlottable* series = graph.plottable(0);
    QCOMPARE(qobject_cast<QCPBars*>(series) != nullptr, bars);
    QCOMPARE(series->brush().style() != Qt::NoBrush, filled);
    QCOMPARE(series->interface1D()->dataCount(), drawnPoints);
    if (!bars)
        QVERIFY(std::isnan(series->interface1D()->dataMainValue(1)));
    QVERIFY(colourCount(graph) > 2);
}

void GraphTest::showsWhatWasDrawnUntilTheNextDrawMode() {
    Graph graph;
    graph.resize(457, 297);
    load(graph, {1.0, 2.0}, ChartKind::Line, "First");
    graph.setProperty(ChartProperty::DrawMode, 2);
    const QImage first = graph.grab().toImage();

    // A new chart is loaded over the one on show, as the statistic chart does.
    load(graph, {5.0, -5.0, 5.0}, ChartKind::Bars, "Second");
    // grab() paints afresh, so equal images show that painting uses what the last DrawMode 2
    // built, not the points loaded since.
    QCOMPARE(graph.grab().toImage(), first);
    graph.setProperty(ChartProperty::DrawMode, 2);
    QVERIFY(graph.grab().toImage() != first);
    // The bars have taken the place of the line at index 0.
    QVERIFY(qobject_cast<QCPBars*>(graph.plottable(0)));
}

void GraphTest::labelsTheAxisAtTheRoundedSpacing() {
    Graph graph;
    graph.resize(457, 297);
    load(graph, wave(100), ChartKind::Line, "X"); // 100 / 15 = 6.67: every 7th point
    graph.setProperty(ChartProperty::DrawMode, 2);
    auto ticker = graph.xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    QVERIFY(ticker);
    // Labels start at point 1 and go on in sevens: 1, 8, 15 up to 99, which is 1 + 14 * 7, so 15
    // in all.
    QCOMPARE(ticker->ticks().value(1), QStringLiteral("P1"));
    QCOMPARE(ticker->ticks().value(8), QStringLiteral("P8"));
    QCOMPARE(ticker->ticks().value(99), QStringLiteral("P99"));
    QVERIFY(!ticker->ticks().contains(2));
    QCOMPARE(ticker->ticks().size(), 15);

    load(graph, wave(5), ChartKind::Line, "X"); // fewer than 8 points: every one labelled
    graph.setProperty(ChartProperty::DrawMode, 2);
    // Fetched again, so that the check does not depend on a redraw keeping the same ticker object.
    ticker = graph.xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    QCOMPARE(ticker->ticks().keys(), (QList<double>{1, 2, 3, 4, 5}));
}

void GraphTest::chartWithoutPointsDrawsBlank() {
    Graph graph;
    graph.resize(457, 297);
    // An empty list gives a spacing of 0 / 15.0 = 0 and no values or labels; asking for a drawing
    // then leaves the chart blank.
    load(graph, {}, ChartKind::Line, QString());
    graph.setProperty(ChartProperty::DrawMode, 2);
    QVERIFY(graph.isBlank());
    QCOMPARE(colourCount(graph), 1);
}

void GraphTest::pointingShowsTheNearestPoint() {
    Graph graph;
    graph.resize(457, 297);
    // The C locale fixes the decimal point, whatever the machine's own settings are.
    graph.setLocale(QLocale::c());
    load(graph, {1.0, 2.0, 3.0}, ChartKind::Line, "X");
    QCOMPARE(graph.toolTipAt(graph.rect().center()), QString()); // blank: nothing to show

    graph.setProperty(ChartProperty::DrawMode, 2);
    const int y = graph.axisRect()->rect().center().y();
    // Pixel positions depend on the axis range, so they are taken after drawing. 2.2 is nearest to
    // point 2 and 2.8 to point 3, with enough room that cutting to a whole pixel changes neither.
    const int atTwo = int(graph.xAxis->coordToPixel(2.2));
    QCOMPARE(graph.toolTipAt(QPoint(atTwo, y)), QStringLiteral("P2: 2.0000"));
    const int atThree = int(graph.xAxis->coordToPixel(2.8));
    QCOMPARE(graph.toolTipAt(QPoint(atThree, y)), QStringLiteral("P3: 3.0000"));
    QCOMPARE(graph.toolTipAt(QPoint(1, 1)), QString()); // outside the plot area
}

// The net-profit chart of an instrument with rows and a name draws; one without a name
// draws blank, with no error.
void GraphTest::netProfitChartDrawsOrStaysBlank() {
    forecastwriter::ForecastFixture fixture;
    fixture.addName(16, "IBM");
    // Both instruments get 40 days of rows and only 16 gets a name, so the name is what sets them
    // apart.
    fixture.addInstrumentDays(16, QDate(2000, 1, 1), 40);
    fixture.addInstrumentDays(17, QDate(2000, 1, 1), 40);
    ChartWindow window(fixture);
    Graph graph;
    graph.resize(457, 297);

    // Binding runs the Data1 query for the instrument, so it has to come before the plot that
    // reads Data1.
    window.bind(16);
    plotNetProfit(window.data1, window.state, window.names(), 16, graph, QLocale::c());
    QCOMPARE(colourCount(graph), 1); // not drawn until draw mode 2
    graph.setProperty(ChartProperty::DrawMode, 2);
    QVERIFY(colourCount(graph) > 2);
    QCOMPARE(graph.accessibleName(), QStringLiteral("IBM - Net Profit"));

    graph.setProperty(ChartProperty::DrawMode, 1);
    window.bind(17);
    plotNetProfit(window.data1, window.state, window.names(), 17, graph, QLocale::c());
    // DrawMode 2 brings back points that are still loaded, so a blank result also shows that the
    // chart of instrument 16 does not return.
    graph.setProperty(ChartProperty::DrawMode, 2);
    QVERIFY(graph.isBlank());
    QCOMPARE(colourCount(graph), 1);
}

void GraphTest::refusalShowsTheNoGraphMessage() {
    QString text, title;
    // Starts as something other than the expected NoIcon, so the check below passes only if the
    // icon was read from the box.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QList<QAbstractButton*> buttons;
    // The message box holds up this function until it is closed, so its checks are queued
    // beforehand and run from the box's own event loop. They copy out what they see for comparing
    // afterwards.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = box->buttons();
        // value(0) gives a null pointer for an empty list, where indexing would be out of range.
        QCOMPARE(box->standardButton(buttons.value(0)), QMessageBox::Ok);
        // Closes the box; without the click showNoGraphMessage would go on waiting.
        box->button(QMessageBox::Ok)->click();
    });
    showNoGraphMessage(nullptr); // returns once the box is closed
    QCOMPARE(text, QStringLiteral("No Graph For This Data Set"));
    QCOMPARE(title, QStringLiteral("QUORAX"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
}

void GraphTest::wheelDragAndHomeExploreTheDateAxis_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("net-profit line") << int(ChartKind::Line);
    QTest::newRow("statistic bars") << int(ChartKind::Bars);
}

// Zoomed about the pointer, panned by dragging, back to the drawing as it opened on a
// double-click, Home and a new drawing; the read-out names the point under the pointer.
void GraphTest::wheelDragAndHomeExploreTheDateAxis() {
    QFETCH(int, kind);
    Graph graph;
    graph.resize(800, 400);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    load(graph, wave(300), ChartKind(kind), "X");
    graph.setProperty(ChartProperty::DrawMode, 2);
    const QStringList drawnTicks = axisTicks(graph);
    const QCPRange drawnValues = graph.yAxis->range();
    QCOMPARE(graph.shownKeys(), wholeHistory(300));

    const int y = graph.axisRect()->rect().center().y();
    const QPoint atPoint100(qRound(graph.xAxis->coordToPixel(100)), y);
    sendWheel(graph, atPoint100, 3);
    QVERIFY(graph.isZoomed());
    QVERIFY(std::abs(graph.shownKeys().span() - 300 * std::pow(0.8, 3)) < 1e-6);
    QVERIFY(std::abs(graph.xAxis->pixelToCoord(atPoint100.x()) - 100) < 0.5);
    QVERIFY(graph.toolTipAt(atPoint100).startsWith(QStringLiteral("P100")));
    // The labels spread over the points in view, about as many as before.
    const QStringList zoomedTicks = axisTicks(graph);
    QVERIFY(zoomedTicks != drawnTicks);
    int labelsInView = 0;
    for (const QString& tick : zoomedTicks) {
        const double point = tick.section(u':', 0, 0).toDouble();
        if (point >= graph.shownKeys().lower && point <= graph.shownKeys().upper &&
            !tick.section(u':', 1).isEmpty())
            ++labelsInView;
    }
    QVERIFY2(labelsInView >= 10 && labelsInView <= 17, qPrintable(QString::number(labelsInView)));

    // Dragging to the right by 200 pixels shows earlier points: the same point follows the
    // pointer.
    const KeyRange beforeDrag = graph.shownKeys();
    const QPoint to(atPoint100.x() + 200, y);
    sendMouse(graph, QEvent::MouseButtonPress, atPoint100, Qt::LeftButton);
    sendMouse(graph, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(graph, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QVERIFY(graph.shownKeys().lower < beforeDrag.lower);
    QVERIFY(std::abs(graph.shownKeys().span() - beforeDrag.span()) < 1e-6);
    QVERIFY(std::abs(graph.xAxis->pixelToCoord(to.x()) - 100) < 0.5);
    // Past the first point the view stops at the start of the history.
    for (int i = 0; i < 10; ++i) {
        sendMouse(graph, QEvent::MouseButtonPress, atPoint100, Qt::LeftButton);
        sendMouse(graph, QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(graph, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    QCOMPARE(graph.shownKeys().lower, 0.5);

    // Never narrower than a few points.
    sendWheel(graph, atPoint100, 40);
    QVERIFY(std::abs(graph.shownKeys().span() - kFewestPointsShown) < 1e-6);

    sendMouse(graph, QEvent::MouseButtonDblClick, atPoint100, Qt::LeftButton);
    QVERIFY(!graph.isZoomed());
    QCOMPARE(axisTicks(graph), drawnTicks);
    QCOMPARE(graph.yAxis->range(), drawnValues);

    sendWheel(graph, atPoint100, 2);
    QVERIFY(graph.isZoomed());
    graph.setFocus();
    QTest::keyClick(&graph, Qt::Key_Home);
    QVERIFY(!graph.isZoomed());
    QCOMPARE(axisTicks(graph), drawnTicks);

    // The keys zoom and pan too; a new drawing opens on the whole history.
    QTest::keyClick(&graph, Qt::Key_Plus, Qt::ShiftModifier);
    QTest::keyClick(&graph, Qt::Key_Left);
    QVERIFY(graph.isZoomed());
    graph.setProperty(ChartProperty::DrawMode, 2);
    QCOMPARE(graph.shownKeys(), wholeHistory(300));
    QCOMPARE(axisTicks(graph), drawnTicks);
}

void GraphTest::zoomKeysAsAKeyboardSendsThem_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("factor"); // of the span on show; 1: the span stays
    QTest::addColumn<int>("moves");     // the start of the span: -1 earlier, 1 later, 0 not
    const int keypad = Qt::KeypadModifier;
    // "+" is Shift and "=" on a main keyboard; the keypad's keys carry the keypad modifier.
    QTest::newRow("Shift+= on a main keyboard")
        << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << 0.8 << 1;
    QTest::newRow("= unshifted") << int(Qt::Key_Equal) << 0 << 0.8 << 1;
    QTest::newRow("+ on the keypad") << int(Qt::Key_Plus) << keypad << 0.8 << 1;
    QTest::newRow("- on a main keyboard") << int(Qt::Key_Minus) << 0 << 1 / 0.8 << -1;
    QTest::newRow("- on the keypad") << int(Qt::Key_Minus) << keypad << 1 / 0.8 << -1;
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << 1.0 << -1;
    QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 1.0 << 1;
    QTest::newRow("Ctrl+- is a shortcut's")
        << int(Qt::Key_Minus) << int(Qt::ControlModifier) << 1.0 << 0;
    QTest::newRow("Ctrl+Shift++ is a shortcut's")
        << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1.0 << 0;
    QTest::newRow("Shift+Left is not a pan")
        << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 1.0 << 0;
}

namespace {

// Zoomed in a little first, so that zooming out and panning have room.
void checkKeyMovesView(QWidget& widget, ExplorableChart& chart) {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(double, factor);
    QFETCH(int, moves);
    chart.zoomAbout(150, 0.5);
    const KeyRange before = chart.shownKeys();
    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY2(std::abs(chart.shownKeys().span() - before.span() * factor) < 1e-6,
             qPrintable(QString::number(chart.shownKeys().span() / before.span())));
    const double moved = chart.shownKeys().lower - before.lower;
    QCOMPARE(moved > 1e-9 ? 1 : moved < -1e-9 ? -1 : 0, moves);
}

} // namespace

void GraphTest::zoomKeysAsAKeyboardSendsThem() {
    Graph graph;
    graph.resize(800, 400);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    load(graph, wave(300), ChartKind::Line, "X");
    graph.setProperty(ChartProperty::DrawMode, 2);
    checkKeyMovesView(graph, graph);
}

// The track record's charts take the keys by the same rules.
void GraphTest::recordChartAnswersTheSameKeys() {
    RecordChart chart;
    chart.resize(800, 400);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const QList<double> values = wave(300);
    std::vector<QDate> dates;
    for (int i = 0; i < values.size(); ++i)
        dates.push_back(QDate(2020, 1, 1).addDays(i));
    chart.draw(QStringLiteral("X"), std::move(dates),
               {{QStringLiteral("X"), std::vector<double>(values.begin(), values.end()), Qt::blue}},
               {}, QLocale::c());
    checkKeyMovesView(chart, chart);
}

void GraphTest::recordChartLabelsNeverOverlap_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("dateLabels");
    QTest::addColumn<bool>("legend");
    QTest::newRow("wide: every label") << QSize(1000, 400) << 8 << true;
    QTest::newRow("narrow and low, as at twice the scale") << QSize(330, 100) << 0 << false;
}

// However small the chart, its labels stand apart: the dates across, the values up; a
// legend that would cover most of the plot is left out.
void GraphTest::recordChartLabelsNeverOverlap() {
    QFETCH(QSize, size);
    QFETCH(int, dateLabels);
    QFETCH(bool, legend);
    RecordChart chart;
    chart.resize(size);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    std::vector<double> values;
    std::vector<QDate> dates;
    for (int i = 0; i < 2600; ++i) {
        values.push_back(std::sin(i / 40.0) * 60 - i / 50.0);
        dates.push_back(QDate(2017, 1, 2).addDays(i));
    }
    chart.draw(QStringLiteral("X"), dates, {{QStringLiteral("X"), values, Qt::blue}}, {},
               QLocale(QLocale::English, QLocale::UnitedKingdom));
    chart.replot();

    const QFontMetrics metrics(chart.xAxis->tickLabelFont());
    const QVector<double> ticks = chart.xAxis->tickVector();
    const QVector<QString> labels = chart.xAxis->tickVectorLabels();
    QVERIFY(ticks.size() >= 2);
    if (dateLabels > 0)
        QCOMPARE(int(ticks.size()), dateLabels);
    for (int i = 1; i < ticks.size(); ++i) {
        const double apart =
            chart.xAxis->coordToPixel(ticks[i]) - chart.xAxis->coordToPixel(ticks[i - 1]);
        const double needed =
            (metrics.horizontalAdvance(labels[i]) + metrics.horizontalAdvance(labels[i - 1])) / 2.0;
        QVERIFY2(apart > needed, qPrintable(labels[i - 1] + u' ' + labels[i]));
    }
    QCOMPARE(chart.legend->visible(), legend);
    const QVector<double> steps = chart.yAxis->tickVector();
    QVERIFY(!steps.isEmpty());
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY(chart.yAxis->coordToPixel(steps[i - 1]) - chart.yAxis->coordToPixel(steps[i]) >
                QFontMetrics(chart.yAxis->tickLabelFont()).height());
}

// Supplies a main() with the application object that widgets need before they can be created.
QTEST_MAIN(GraphTest)
#include "GraphTest.moc"
