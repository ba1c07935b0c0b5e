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

/// A period's cells in the order of the columns.
std::array<QString, RecordPeriodsModel::ColumnCount> periodTexts(const RecordPeriod& period,
                                                                 const QLocale& locale) {
    using Model = RecordPeriodsModel;
    std::array<QString, Model::ColumnCount> text;
    const QString direction = signalWord(period.direction);
    text[Model::DirectionColumn] =
        period.open ? QStringLiteral("%1 (open)").arg(direction) : direction;
    text[Model::FirstColumn] = shortDateText(period.first, locale);
    text[Model::LastColumn] = shortDateText(period.last, locale);
    text[Model::DaysColumn] = QString::number(period.tradingDays);
    text[Model::CloseBeforeColumn] = fourOrEmpty(period.closeBefore, locale);
    text[Model::CloseAtEndColumn] = fourOrEmpty(period.closeAtEnd, locale);
    text[Model::ResultColumn] = formatFourDecimals(period.result, locale);
    text[Model::ResultPercentColumn] =
        period.resultPercent ? percentText(*period.resultPercent, locale) : QString();
    text[Model::BestColumn] = formatFourDecimals(period.best, locale);
    text[Model::WorstColumn] = formatFourDecimals(period.worst, locale);
    text[Model::RunningTotalColumn] = formatFourDecimals(period.runningTotal, locale);
    return text;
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

QStringView RecordTexts::periodCell(int period, int column) const {
    const std::size_t cell = std::size_t(period) * RecordPeriodsModel::ColumnCount + column;
    const qsizetype begin = cell == 0 ? 0 : periodCellEnds[cell - 1];
    return QStringView(periodCells).mid(begin, periodCellEnds[cell] - begin);
}

std::optional<double> RecordTexts::periodKey(int period, int column) const {
    const RecordPeriod& p = record->periods[std::size_t(period)];
    switch (column) {
    case RecordPeriodsModel::DirectionColumn:
        return p.direction == SignalDirection::Buy ? 0 : 1;
    case RecordPeriodsModel::FirstColumn:
        return double(p.first.toJulianDay());
    case RecordPeriodsModel::LastColumn:
        return double(p.last.toJulianDay());
    case RecordPeriodsModel::DaysColumn:
        return p.tradingDays;
    case RecordPeriodsModel::CloseBeforeColumn:
        return p.closeBefore;
    case RecordPeriodsModel::CloseAtEndColumn:
        return p.closeAtEnd;
    case RecordPeriodsModel::ResultColumn:
        return p.result;
    case RecordPeriodsModel::ResultPercentColumn:
        return p.resultPercent;
    case RecordPeriodsModel::BestColumn:
        return p.best;
    case RecordPeriodsModel::WorstColumn:
        return p.worst;
    case RecordPeriodsModel::RunningTotalColumn:
        return p.runningTotal;
    default:
        return std::nullopt;
    }
}

RecordTexts recordTexts(std::shared_ptr<const InstrumentRecord> record, const QLocale& locale) {
    RecordTexts texts;
    texts.locale = locale;
    texts.record = std::move(record);
    texts.periodCellEnds.reserve(texts.record->periods.size() * RecordPeriodsModel::ColumnCount);
    for (const RecordPeriod& period : texts.record->periods)
        for (const QString& cell : periodTexts(period, locale)) {
            texts.periodCells += cell;
            texts.periodCellEnds.push_back(texts.periodCells.size());
        }
    texts.periodCells.squeeze();
    for (const RecordYear& year : texts.record->years)
        addYear(texts, year, locale);
    if (!texts.record->rows.empty())
        texts.figures = recordFigureLines(texts.record->figures, locale);
    return texts;
}

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordTableModel::setRecord(const InstrumentRecord& record, const QLocale& locale) {
    setTexts(std::make_shared<const RecordTexts>(
        recordTexts(std::make_shared<const InstrumentRecord>(record), locale)));
}

void RecordTableModel::setTexts(std::shared_ptr<const RecordTexts> texts) {
    beginResetModel();
    m_texts = std::move(texts);
    textsChanged();
    endResetModel();
}

RecordPeriodsModel::RecordPeriodsModel(QObject* parent) : RecordTableModel(parent) {}

void RecordPeriodsModel::arrange() {
    m_order.resize(m_texts ? std::size_t(m_texts->periodCount()) : 0);
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sortColumn < 0)
        return;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const auto x = m_texts->periodKey(a, m_sortColumn);
        const auto y = m_texts->periodKey(b, m_sortColumn);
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
    return m_texts->periodCell(period, column).toString();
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

RecordMonthsModel::RecordMonthsModel(QObject* parent) : RecordTableModel(parent) {}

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

RecordFiguresModel::RecordFiguresModel(QObject* parent) : RecordTableModel(parent) {}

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
