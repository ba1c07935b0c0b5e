#include "marketsession/RecordModels.h"

#include "core/TextFormats.h"

#include <algorithm>
#include <numeric>

namespace qrx {

namespace {

struct PeriodColumnText {
    const char* title;
    const char* explanation;
};

const std::array<PeriodColumnText, RecordPeriodsModel::ColumnCount> kPeriodColumns = {{
    {"Direction", "BUY or SELL, as the signal panel reads Sign; the newest period is open."},
    {"First", "The period's first date."},
    {"Last", "The period's last date."},
    {"Days", "The rows (trading days) of the period."},
    {"Close before", "The close it began at: that of the row before its first."},
    {"Close at end", "The close of its last row."},
    {"Result", "The net profit at its last row less that at the row before its first."},
    {"Result %", "The result in percent of the close it began at."},
    {"Best", "The highest net profit inside it, less where it began (run-up)."},
    {"Worst", "The lowest net profit inside it, less where it began (drawdown)."},
    {"Running total", "The results of this and every earlier period."},
}};

QString fourOrEmpty(const std::optional<double>& value, const QLocale& locale) {
    return value ? formatFourDecimals(*value, locale) : QString();
}

QString percentText(double value, const QLocale& locale) {
    return formatFixed(value, locale) + QLatin1Char('%');
}

QString periodsWord(int count) {
    return count == 1 ? QStringLiteral("1 period") : QStringLiteral("%1 periods").arg(count);
}

QString daysWord(int count) {
    return count == 1 ? QStringLiteral("1 trading day")
                      : QStringLiteral("%1 trading days").arg(count);
}

} // namespace

QString recordPeriodTitle(int column) {
    if (column < 0 || column >= RecordPeriodsModel::ColumnCount)
        return QString();
    return QString::fromLatin1(kPeriodColumns[std::size_t(column)].title);
}

QString recordPeriodExplanation(int column) {
    if (column < 0 || column >= RecordPeriodsModel::ColumnCount)
        return QString();
    return QString::fromLatin1(kPeriodColumns[std::size_t(column)].explanation);
}

namespace {

RecordTexts::PeriodCells periodCells(const RecordPeriod& period, const QLocale& locale) {
    using Model = RecordPeriodsModel;
    RecordTexts::PeriodCells cells;
    const QString direction = signalWord(period.direction);
    cells.text[Model::DirectionColumn] =
        period.open ? QStringLiteral("%1 (open)").arg(direction) : direction;
    cells.key[Model::DirectionColumn] = period.direction == SignalDirection::Buy ? 0 : 1;
    cells.text[Model::FirstColumn] = shortDateText(period.first, locale);
    cells.key[Model::FirstColumn] = double(period.first.toJulianDay());
    cells.text[Model::LastColumn] = shortDateText(period.last, locale);
    cells.key[Model::LastColumn] = double(period.last.toJulianDay());
    cells.text[Model::DaysColumn] = QString::number(period.tradingDays);
    cells.key[Model::DaysColumn] = period.tradingDays;
    auto setFour = [&](int column, std::optional<double> value) {
        cells.key[std::size_t(column)] = value;
        cells.text[std::size_t(column)] = fourOrEmpty(value, locale);
    };
    setFour(Model::CloseBeforeColumn, period.closeBefore);
    setFour(Model::CloseAtEndColumn, period.closeAtEnd);
    setFour(Model::ResultColumn, period.result);
    cells.key[Model::ResultPercentColumn] = period.resultPercent;
    cells.text[Model::ResultPercentColumn] =
        period.resultPercent ? percentText(*period.resultPercent, locale) : QString();
    setFour(Model::BestColumn, period.best);
    setFour(Model::WorstColumn, period.worst);
    setFour(Model::RunningTotalColumn, period.runningTotal);
    return cells;
}

void addYear(RecordTexts& texts, const RecordYear& year, const QLocale& locale) {
    const int yearColumn = RecordMonthsModel::kYearColumn;
    const int totalColumn = RecordMonthsModel::kTotalColumn;
    RecordTexts::MonthRow row;
    RecordTexts::MonthRow spoken;
    row[yearColumn] = spoken[yearColumn] = QString::number(year.year);
    for (int month = 1; month <= 12; ++month) {
        const auto& sum = year.months[std::size_t(month - 1)];
        row[std::size_t(month)] = fourOrEmpty(sum, locale);
        spoken[std::size_t(month)] = sum ? row[std::size_t(month)]
                                         : QStringLiteral("no rows in %1 %2")
                                               .arg(locale.monthName(month, QLocale::LongFormat))
                                               .arg(year.year);
    }
    row[totalColumn] = spoken[totalColumn] = formatFourDecimals(year.total, locale);
    texts.months.push_back(row);
    texts.spokenMonths.push_back(spoken);
}

} // namespace

RecordTexts recordTexts(const InstrumentRecord& record, const QLocale& locale) {
    RecordTexts texts;
    texts.locale = locale;
    texts.periods.reserve(record.periods.size());
    for (const RecordPeriod& period : record.periods)
        texts.periods.push_back(periodCells(period, locale));
    for (const RecordYear& year : record.years)
        addYear(texts, year, locale);
    if (!record.rows.empty())
        texts.figures = recordFigureLines(record.figures, locale);
    return texts;
}

RecordPeriodsModel::RecordPeriodsModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordPeriodsModel::setRecord(const InstrumentRecord& record, const QLocale& locale) {
    setTexts(std::make_shared<const RecordTexts>(recordTexts(record, locale)));
}

void RecordPeriodsModel::setTexts(std::shared_ptr<const RecordTexts> texts) {
    beginResetModel();
    m_texts = std::move(texts);
    arrange();
    endResetModel();
}

void RecordPeriodsModel::arrange() {
    m_order.resize(m_texts ? m_texts->periods.size() : 0);
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sortColumn < 0)
        return;
    const auto column = std::size_t(m_sortColumn);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const auto& x = m_texts->periods[std::size_t(a)].key[column];
        const auto& y = m_texts->periods[std::size_t(b)].key[column];
        if (x.has_value() != y.has_value())
            return x.has_value(); // missing figures last
        if (!x || *x == *y)
            return false;
        return descending ? *x > *y : *x < *y;
    });
}

void RecordPeriodsModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged();
    const std::vector<int> oldOrder = m_order;
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    arrange();
    // The view's current row and selection follow their periods.
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : old)
        moved << createIndex(rowOfPeriod(oldOrder[std::size_t(index.row())]), index.column());
    changePersistentIndexList(old, moved);
    emit layoutChanged();
}

int RecordPeriodsModel::periodAt(int row) const {
    return row >= 0 && row < int(m_order.size()) ? m_order[std::size_t(row)] : -1;
}

int RecordPeriodsModel::rowOfPeriod(int period) const {
    const auto found = std::find(m_order.begin(), m_order.end(), period);
    return found == m_order.end() ? -1 : int(found - m_order.begin());
}

QString RecordPeriodsModel::cellText(int row, int column) const {
    const int period = periodAt(row);
    if (period < 0 || column < 0 || column >= ColumnCount)
        return QString();
    return m_texts->periods[std::size_t(period)].text[std::size_t(column)];
}

int RecordPeriodsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_order.size());
}

int RecordPeriodsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordPeriodsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (index.column() == DirectionColumn ? Qt::AlignLeft : Qt::AlignRight));
    default:
        return QVariant();
    }
}

QVariant RecordPeriodsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return recordPeriodTitle(section);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return recordPeriodExplanation(section);
    default:
        return QVariant();
    }
}

RecordMonthsModel::RecordMonthsModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordMonthsModel::setRecord(const InstrumentRecord& record, const QLocale& locale) {
    setTexts(std::make_shared<const RecordTexts>(recordTexts(record, locale)));
}

void RecordMonthsModel::setTexts(std::shared_ptr<const RecordTexts> texts) {
    beginResetModel();
    m_texts = std::move(texts);
    endResetModel();
}

QString RecordMonthsModel::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumnCount)
        return QString();
    return m_texts->months[std::size_t(row)][std::size_t(column)];
}

int RecordMonthsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_texts ? 0 : int(m_texts->months.size());
}

int RecordMonthsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant RecordMonthsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::AccessibleTextRole:
        return m_texts->spokenMonths[std::size_t(index.row())][std::size_t(index.column())];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignRight);
    default:
        return QVariant();
    }
}

QVariant RecordMonthsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QVariant();
    if (section == kYearColumn)
        return QStringLiteral("Year");
    if (section == kTotalColumn)
        return QStringLiteral("Year's total");
    const QLocale locale = m_texts ? m_texts->locale : QLocale();
    return locale.standaloneMonthName(section, role == Qt::DisplayRole ? QLocale::ShortFormat
                                                                       : QLocale::LongFormat);
}

std::vector<RecordFigureLine> recordFigureLines(const RecordFigures& f, const QLocale& locale) {
    auto four = [&](const std::optional<double>& value, const char* missing) {
        return value ? formatFourDecimals(*value, locale) : QString::fromLatin1(missing);
    };
    const auto& deepest = f.deepestDrawdown;
    const QString noDrawdown = QStringLiteral("the net profit never fell");
    std::vector<RecordFigureLine> lines = {
        {"net_result", QStringLiteral("Net result"), formatFourDecimals(f.netResult, locale)},
        {"holding", QStringLiteral("Holding the instrument"),
         four(f.holding, "no row has a Close")},
        {"periods", QStringLiteral("Closed periods"), QString::number(f.periods)},
        {"profitable", QStringLiteral("Profitable periods"), QString::number(f.profitable)},
        {"profitable_share", QStringLiteral("Profitable share"),
         f.profitableShare ? percentText(*f.profitableShare, locale)
                           : QStringLiteral("no closed period")},
        {"profit_factor", QStringLiteral("Profit factor"),
         f.profitFactor ? formatFourDecimals(*f.profitFactor, locale)
                        : QStringLiteral("no losing period")},
        {"mean_win", QStringLiteral("Mean win"), four(f.meanWin, "no winning period")},
        {"mean_loss", QStringLiteral("Mean loss"), four(f.meanLoss, "no losing period")},
        {"expectancy", QStringLiteral("Expectancy per period"),
         four(f.expectancy, "no closed period")},
        {"longest_winning_streak", QStringLiteral("Longest winning streak"),
         periodsWord(f.longestWinningStreak)},
        {"longest_losing_streak", QStringLiteral("Longest losing streak"),
         periodsWord(f.longestLosingStreak)},
        {"deepest_drawdown", QStringLiteral("Deepest drawdown"),
         deepest ? formatFourDecimals(deepest->depth, locale) : noDrawdown},
        {"deepest_drawdown_peak", QStringLiteral("Its peak"),
         deepest ? shortDateText(deepest->peak, locale) : noDrawdown},
        {"deepest_drawdown_trough", QStringLiteral("Its trough"),
         deepest ? shortDateText(deepest->trough, locale) : noDrawdown},
        {"recovery_days", QStringLiteral("Its recovery"),
         !deepest                ? noDrawdown
         : deepest->recoveryDays ? daysWord(*deepest->recoveryDays)
                                 : QStringLiteral("not recovered")},
        {"current_drawdown", QStringLiteral("Drawdown now"),
         formatFourDecimals(f.currentDrawdown, locale)},
    };
    return lines;
}

RecordFiguresModel::RecordFiguresModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordFiguresModel::setRecord(const InstrumentRecord& record, const QLocale& locale) {
    setTexts(std::make_shared<const RecordTexts>(recordTexts(record, locale)));
}

void RecordFiguresModel::setTexts(std::shared_ptr<const RecordTexts> texts) {
    beginResetModel();
    m_texts = std::move(texts);
    endResetModel();
}

int RecordFiguresModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_texts ? 0 : int(m_texts->figures.size());
}

int RecordFiguresModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant RecordFiguresModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const RecordFigureLine& line = m_texts->figures[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return index.column() == 0 ? line.title : line.text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight));
    default:
        return QVariant();
    }
}

QVariant RecordFiguresModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral("Figure") : QStringLiteral("Value");
}

} // namespace qrx
