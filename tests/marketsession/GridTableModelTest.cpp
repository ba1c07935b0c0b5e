#include "marketsession/GridTableModel.h"
#include "marketsession/GridLayouts.h"

#include "forecast/DataSource.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

using namespace qrx;

namespace {

// The statistics query's columns, in the query's order (not the grid's).
const QStringList kQueryColumns{"Date",      "Close",       "Sign",        "DailyProfit",
                                "NetProfit", "TotalProfit", "TotalLoss",   "TotalDeal",
                                "ProfitPct", "HitRatio",    "PosTrdRatio", "DealRatio",
                                "MaxProfit", "MaxLoss",     "AvgProfit",   "AvgLoss"};

std::shared_ptr<Recordset> recordset(QStringList columns, std::vector<std::vector<Value>> rows) {
    auto data = std::make_shared<ResultData>();
    data->columnNames = std::move(columns);
    data->rows = std::move(rows);
    return std::make_shared<Recordset>(nullptr, data, Recordset::Kind::Dynaset, "test");
}

// One statistics row: close 1.5, sign "B", total loss -0.25, hit ratio 0.55, 18 July 1997.
std::vector<Value> statisticsRow() {
    std::vector<Value> row(kQueryColumns.size(), Value::real(0));
    row[0] = Value::dateTime(JetDateTime::fromDate(QDate(1997, 7, 18)));
    row[1] = Value::real(1.5);
    row[2] = Value::text("B");
    row[6] = Value::real(-0.25);
    row[7] = Value::integer(12);
    row[9] = Value::real(0.55);
    return row;
}

int gridColumn(const char* field) {
    const auto columns = statisticsGridColumns(MarketKind::Cur);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        if (columns[c].dataField == field)
            return c;
    return -1;
}

} // namespace

TEST(GridTableModel, PassesTheModelTesterThroughRefills) {
    DataSource source;
    GridTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setColumns(statisticsGridColumns(MarketKind::Nyse1));
    model.setDataSource(&source);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 16);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    source.setRecordset(recordset(kQueryColumns, {statisticsRow(), statisticsRow()}));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_GE(resets.count(), 1);
    source.setRecordset(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(GridTableModel, ColumnsByDataFieldInAnyCaseWithCaptionsAndAlignment) {
    DataSource source;
    GridTableModel model;
    model.setColumns(statisticsGridColumns(MarketKind::Cur));
    model.setDataSource(&source);
    QStringList lowerCase = kQueryColumns;
    for (QString& name : lowerCase)
        name = name.toLower();
    source.setRecordset(recordset(lowerCase, {statisticsRow()}));

    EXPECT_EQ(model.headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), "ProfitPct");
    EXPECT_EQ(model.dataField(8), "TotalDeal");
    EXPECT_EQ(model.displayText(0, gridColumn("TotalDeal")), "12");
    EXPECT_EQ(model.displayText(0, gridColumn("Sign")), "B");
    const auto alignment = [&](int c) {
        return model.data(model.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(gridColumn("Sign")), Qt::AlignLeft);
    EXPECT_EQ(alignment(gridColumn("Close")), Qt::AlignRight);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST(GridTableModel, PlaceholderLayoutShowsTheResultsOwnColumns) {
    DataSource source;
    GridTableModel model;
    model.setColumns(adviceGridColumns());
    model.setDataSource(&source);
    source.setRecordset(recordset({"Advice"}, {{Value::text("Hold")}, {Value::text("Buy dips")}}));
    ASSERT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.dataField(0), "Advice");
    EXPECT_EQ(model.displayText(1, 0), "Buy dips");
}

TEST(GridTableModel, NumberFormatsByWindowAndLocale) {
    struct Case {
        MarketKind kind;
        const char* field;
        const char* enUS;
        const char* deDE;
    };
    const Case cases[] = {
        {MarketKind::Cur, "Close", "1.50", "1,50"},
        {MarketKind::Indx, "Close", "1.50", "1,50"},
        {MarketKind::Nyse1, "Close", "1.5000", "1,5000"},
        {MarketKind::Nasdaq1, "Close", "1.5000", "1,5000"},
        {MarketKind::Cur, "TotalLoss", "-0.25", "-0,25"},
        {MarketKind::Indx, "TotalLoss", "-0.25", "-0,25"},
        {MarketKind::Nyse1, "TotalLoss", "-0.2500", "-0,2500"},
        {MarketKind::Nasdaq1, "TotalLoss", "-0.2500", "-0,2500"},
        {MarketKind::Cur, "HitRatio", "55.00%", "55,00%"},
        {MarketKind::Indx, "HitRatio", "55.00%", "55,00%"},
        {MarketKind::Nyse1, "HitRatio", "55.00%", "55,00%"},
        {MarketKind::Nasdaq1, "HitRatio", "55.00%", "55,00%"},
        {MarketKind::Cur, "Date", "7/18/97", "18.07.97"},
        {MarketKind::Nyse1, "Sign", "B", "B"},
        {MarketKind::Indx, "Sign", "B", "B"},
        {MarketKind::Cur, "TotalDeal", "12", "12"},
    };
    DataSource source;
    source.setRecordset(recordset(kQueryColumns, {statisticsRow()}));
    for (const Case& c : cases) {
        GridTableModel model;
        model.setColumns(statisticsGridColumns(c.kind));
        model.setDataSource(&source);
        SCOPED_TRACE(std::string(c.field) + " in window " + std::to_string(int(c.kind)));
        model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(model.displayText(0, gridColumn(c.field)), c.enUS);
        model.setLocale(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(model.displayText(0, gridColumn(c.field)), c.deDE);
    }
}

TEST(GridTableModel, AFormatSetLaterOutlivesTheNextRefill) {
    DataSource source;
    GridTableModel model;
    model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    model.setColumns(statisticsGridColumns(MarketKind::Cur));
    model.setDataSource(&source);
    source.setRecordset(recordset(kQueryColumns, {statisticsRow()}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setNumberFormat(gridColumn("Close"), "###0.0000");
    EXPECT_EQ(changed.count(), 1);
    source.setRecordset(recordset(kQueryColumns, {statisticsRow()}));
    EXPECT_EQ(model.numberFormat(gridColumn("Close")), "###0.0000");
    EXPECT_EQ(model.displayText(0, gridColumn("Close")), "1.5000");
}

namespace {

QString digitsAsZero(QString text) {
    for (QChar& c : text)
        if (c.isDigit())
            c = QLatin1Char('0');
    return text;
}

} // namespace

// Fitting a column measures only its candidate texts, so they must hold the widest shape of
// every cell: each longest text's shape (its digits aside) is among the candidates, and
// every candidate is a text the column shows.
TEST(GridTableModel, WidthCandidatesHoldEveryWidestCellShape) {
    const char* formats[] = {"Fixed",      "standard",       "Percent", "###0.0000",
                             "Short Date", "General Number", ""};
    std::vector<std::vector<Value>> rows;
    const double numbers[] = {9.995,   -9.995,   9.994,   999.995,  -999.994, 999.994,
                              0.004,   -0.004,   -0.006,  0.0,      -0.0,     1e6 - 0.005,
                              -1e6,    123456.7, 0.99995, 0.099995, 9.99995,  -0.00004,
                              35627.0, 35612.5,  36000.0, 12.0,     7.0,      1.0 / 3};
    for (double number : numbers)
        rows.push_back({Value::real(number)});
    rows.push_back({Value::integer(99999)});
    rows.push_back({Value::integer(99999)});
    rows.push_back({Value::real(-999.994)});
    rows.push_back({Value::single(9.995f)});
    rows.push_back({Value::currency(Currency{-99999950})});
    rows.push_back({Value()});
    rows.push_back({Value::text("n/a")});
    rows.push_back({Value::real(std::numeric_limits<double>::infinity())});
    for (const QDate date : {QDate(1997, 7, 18), QDate(1997, 7, 8), QDate(1997, 12, 3),
                             QDate(1997, 12, 31), QDate(1997, 1, 5), QDate(2003, 10, 10),
                             QDate(2003, 9, 9), QDate(1999, 11, 30), QDate(2000, 2, 1)})
        rows.push_back({Value::dateTime(JetDateTime::fromDate(date))});

    for (const char* localeName : {"en_US", "de_DE", "fr_FR", "en_GB", "ja_JP"}) {
        for (const char* format : formats) {
            SCOPED_TRACE(std::string(localeName) + " " + format);
            DataSource source;
            GridTableModel model;
            model.setLocale(QLocale(localeName));
            model.setColumns({{"Value", "Value", format, Qt::AlignRight}});
            model.setDataSource(&source);
            source.setRecordset(recordset({"Value"}, rows));

            QSet<QString> all;
            qsizetype longest = 0;
            for (int row = 0; row < model.rowCount(); ++row) {
                all.insert(model.displayText(row, 0));
                longest = std::max(longest, model.displayText(row, 0).size());
            }
            QSet<QString> candidateShapes;
            for (const QString& text : model.widthCandidateTexts(0)) {
                EXPECT_TRUE(all.contains(text)) << text.toStdString();
                candidateShapes.insert(digitsAsZero(text));
            }
            for (const QString& text : all)
                if (text.size() == longest)
                    EXPECT_TRUE(candidateShapes.contains(digitsAsZero(text))) << text.toStdString();
        }
    }
}
