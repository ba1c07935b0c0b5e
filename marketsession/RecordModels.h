#pragma once

// The track record's tables as the window shows them and qrx-report prints them: the
// periods (sortable by any column), the months and years, and the figures, each cell as
// text worked out once (four decimals, as the grids show numbers; dates in the short date
// form). The texts say a missing figure in words.

#include "marketsession/InstrumentRecord.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <array>
#include <memory>
#include <vector>

namespace qrx {

struct RecordTexts;

/// What the record's tables share: the texts they show, worked out once per record.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Works the record's texts out and shows them.
    void setRecord(const InstrumentRecord& record, const QLocale& locale);
    /// The texts worked out already (recordTexts), shared, not copied.
    void setTexts(std::shared_ptr<const RecordTexts> texts);

protected:
    explicit RecordTableModel(QObject* parent);
    /// The texts have just changed, within the model's reset.
    virtual void textsChanged() {}

    std::shared_ptr<const RecordTexts> m_texts;
};

/// One period per row, oldest first until sorted.
class RecordPeriodsModel : public RecordTableModel {
    Q_OBJECT
public:
    enum Column {
        DirectionColumn,
        FirstColumn,
        LastColumn,
        DaysColumn,
        CloseBeforeColumn,
        CloseAtEndColumn,
        ResultColumn,
        ResultPercentColumn,
        BestColumn,
        WorstColumn,
        RunningTotalColumn,
        ColumnCount
    };

    explicit RecordPeriodsModel(QObject* parent = nullptr);

    /// By a column (ties keep the dates' order), or oldest first for a column of -1.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    /// The period (its index in the record's periods) shown in a row, or -1.
    int periodAt(int row) const;
    /// The row that shows a period, or -1.
    int rowOfPeriod(int period) const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void textsChanged() override { arrange(); }
    void arrange();

    std::vector<int> m_order; ///< the period of each row
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

/// One year per row, oldest first: the year, its twelve months and its total.
class RecordMonthsModel : public RecordTableModel {
    Q_OBJECT
public:
    static constexpr int kYearColumn = 0;
    static constexpr int kTotalColumn = 13;
    static constexpr int kColumnCount = 14;

    explicit RecordMonthsModel(QObject* parent = nullptr);
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};

/// One figure: its name in JSON and in the help, and its text.
struct RecordFigureLine {
    const char* key;
    QString title;
    QString text;
};

/// The figures in the order the window lists them.
std::vector<RecordFigureLine> recordFigureLines(const RecordFigures& figures,
                                                const QLocale& locale);

/// The figures as a table of two columns, "Figure" and "Value".
class RecordFiguresModel : public RecordTableModel {
    Q_OBJECT
public:
    explicit RecordFiguresModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};

/// The texts of a record's three tables, worked out once per record and locale: in the
/// figures' own thread for the window (ForecastFigures), by qrx-report as it prints.
struct RecordTexts {
    using MonthRow = std::array<QString, RecordMonthsModel::kColumnCount>;

    QLocale locale;
    std::shared_ptr<const InstrumentRecord> record; ///< whose periods give the sort keys
    /// Every period's cells, period after period, column after column, in one text: a text
    /// of each cell's own would cost an allocation each, thousands for every record kept.
    QString periodCells;
    std::vector<qsizetype> periodCellEnds; ///< where each cell ends in periodCells
    std::vector<MonthRow> months;          ///< by year
    std::vector<MonthRow> spokenMonths;    ///< the same for a screen reader
    std::vector<RecordFigureLine> figures; ///< none for a record without rows

    int periodCount() const { return record ? int(record->periods.size()) : 0; }
    QStringView periodCell(int period, int column) const;
    /// What a column sorts a period by; nothing for a missing figure.
    std::optional<double> periodKey(int period, int column) const;
};

RecordTexts recordTexts(std::shared_ptr<const InstrumentRecord> record, const QLocale& locale);

/// The periods' column titles and what each means (their tooltips).
QString recordPeriodTitle(int column);
QString recordPeriodExplanation(int column);

} // namespace qrx
