#include "marketsession/SignalBoardModel.h"

#include "core/TextFormats.h"
#include "forecast/ForecastSession.h"
#include "marketsession/SignalChanges.h"
#include "signals/SignalColour.h"

#include <QFont>
#include <algorithm>
#include <exception>
#include <functional>

namespace qrx {

namespace {

struct ColumnText {
    const char* title;
    const char* explanation;
};

const std::array<ColumnText, SignalBoardModel::ColumnCount> kColumns = {{
    {"Instrument", "The instrument, named as on its market window's toolbar."},
    {"Signal", "The signal its market window shows: BUY or SELL."},
    {"Change", "How the signal changed from the forecast file before: a turn, a new period, "
               "or the newest close at a stop level the file before gave; at start-up, "
               "the signals new on the file's newest date."},
    {"Since", "The first date of the current signal period: the newest run of rows with "
              "one direction."},
    {"Age", "The rows (trading days) in the current signal period."},
    {"Close", "The newest row's close."},
    {"Stop profit", "The stop-profit level: the market window's first stop line."},
    {"To SP", "From the close to the stop profit, in percent of the close."},
    {"Stop loss", "The stop-loss level: the market window's third stop line."},
    {"To SL", "From the close to the stop loss, in percent of the close."},
    {"Periods", "The earlier signal periods in the current direction."},
    {"Profitable", "Those of the earlier periods whose result is above 0. A period's result "
                   "is the net profit at its last row minus that at the row before it."},
    {"Mean result", "The mean result of the earlier periods in the current direction."},
    {"Max drawdown", "The largest fall of the net profit from its running peak."},
    {"Drawdown now", "The fall from the highest net profit to the newest one."},
    {"Net profit", "The net profit over the last three months, oldest on the left."},
}};

int menuOrderOf(qint16 id) {
    int order = 0;
    for (MarketKind kind : kMarketWindows)
        for (const Instrument& instrument : menuInstruments(kind)) {
            if (instrument.id == id)
                return order;
            ++order;
        }
    return order;
}

bool isNumberColumn(int column) {
    return column != SignalBoardModel::InstrumentColumn &&
           column != SignalBoardModel::SignalColumn && column != SignalBoardModel::ChangeColumn;
}

} // namespace

QString outcomeNote(SignalPanelOutcome outcome) {
    switch (outcome) {
    case SignalPanelOutcome::Shown:
        return QString();
    case SignalPanelOutcome::NoStatisticsRow:
        return QStringLiteral("The file holds no rows for this instrument.");
    case SignalPanelOutcome::IncompleteRow:
        return QStringLiteral("The newest row lacks its Date, Close or Sign.");
    }
    return QString();
}

std::vector<BoardInstrument> readBoard(const std::shared_ptr<const ForecastSession>& session,
                                       const QString& path, const QLocale& locale) {
    std::vector<BoardInstrument> board;
    for (const Instrument& instrument : instruments()) {
        BoardInstrument entry;
        entry.figures.id = instrument.id;
        entry.figures.window = instrument.window;
        try {
            entry.figures = instrumentFigures(session, path, instrument.id, locale);
        } catch (const std::exception& error) {
            entry.failure = QString::fromUtf8(error.what());
        }
        board.push_back(std::move(entry));
    }
    return board;
}

QString boardColumnTitle(int column) {
    if (column < 0 || column >= SignalBoardModel::ColumnCount)
        return QString();
    return QString::fromLatin1(kColumns[std::size_t(column)].title);
}

QString boardColumnExplanation(int column) {
    if (column < 0 || column >= SignalBoardModel::ColumnCount)
        return QString();
    return QString::fromLatin1(kColumns[std::size_t(column)].explanation);
}

SignalBoardModel::SignalBoardModel(QObject* parent) : QAbstractTableModel(parent) {
    arrangeLines();
}

void SignalBoardModel::setInstruments(std::vector<BoardInstrument> instruments,
                                      const QLocale& locale) {
    beginResetModel();
    m_instruments = std::move(instruments);
    m_locale = locale;
    m_cells.clear();
    for (const BoardInstrument& instrument : m_instruments)
        m_cells.push_back(cellsOf(instrument));
    applyChanges();
    arrangeLines();
    endResetModel();
}

void SignalBoardModel::setChanges(std::vector<SignalChange> changes) {
    // Sorted by the Change column, the rows may move.
    rearrange([&] {
        m_changes = std::move(changes);
        applyChanges();
    });
}

void SignalBoardModel::applyChanges() {
    for (std::size_t i = 0; i < m_instruments.size(); ++i) {
        Cells& cells = m_cells[i];
        cells.changed = false;
        cells.text[ChangeColumn].clear();
        for (const SignalChange& change : m_changes)
            if (change.id == m_instruments[i].figures.id) {
                cells.changed = true;
                cells.text[ChangeColumn] = changeText(change);
            }
    }
}

bool SignalBoardModel::changedAt(int row) const {
    if (row < 0 || row >= int(m_lines.size()) || m_lines[std::size_t(row)].heading)
        return false;
    return m_cells[m_lines[std::size_t(row)].instrument].changed;
}

SignalBoardModel::Cells SignalBoardModel::cellsOf(const BoardInstrument& instrument) const {
    const InstrumentFigures& f = instrument.figures;
    Cells cells;
    cells.menuOrder = menuOrderOf(f.id);
    cells.text[InstrumentColumn] = changedInstrumentName(f.id);
    cells.note = instrument.failure.isEmpty() ? outcomeNote(f.outcome) : instrument.failure;

    auto setNumber = [&](int column, std::optional<double> value, const QString& text) {
        cells.number[std::size_t(column)] = value;
        cells.text[std::size_t(column)] = value ? text : QString();
    };
    auto setFourDecimals = [&](int column, std::optional<double> value) {
        setNumber(column, value, value ? formatFourDecimals(*value, m_locale) : QString());
    };
    auto setPercent = [&](int column, std::optional<double> value) {
        setNumber(column, value, signedPercentText(value, m_locale));
    };
    auto setCount = [&](int column, std::optional<int> value) {
        setNumber(column, value ? std::optional<double>(*value) : std::nullopt,
                  value ? QString::number(*value) : QString());
    };

    if (f.signal)
        cells.text[SignalColumn] = signalWord(*f.signal);
    const auto& track = f.track;
    setNumber(SinceColumn, track ? std::optional<double>(track->since.toJulianDay()) : std::nullopt,
              track ? shortDateText(track->since, m_locale) : QString());
    setCount(AgeColumn, track ? std::optional<int>(track->ageRows) : std::nullopt);
    setFourDecimals(CloseColumn, f.close);
    const auto stopProfit = stopProfitLevel(f);
    const auto stopLoss = stopLossLevel(f);
    setFourDecimals(StopProfitColumn, stopProfit);
    setPercent(ToStopProfitColumn, distancePercent(f.close, stopProfit));
    setFourDecimals(StopLossColumn, stopLoss);
    setPercent(ToStopLossColumn, distancePercent(f.close, stopLoss));
    setCount(PeriodsColumn, track ? std::optional<int>(track->record.periods) : std::nullopt);
    setCount(ProfitableColumn, track ? std::optional<int>(track->record.profitable) : std::nullopt);
    setFourDecimals(MeanResultColumn, track ? track->record.meanResult : std::nullopt);
    setFourDecimals(MaxDrawdownColumn,
                    track ? std::optional<double>(track->maxDrawdown) : std::nullopt);
    setFourDecimals(CurrentDrawdownColumn,
                    track ? std::optional<double>(track->currentDrawdown) : std::nullopt);

    const std::vector<double>& curve = f.recentNetProfit;
    if (!curve.empty()) {
        // Sorted by what the curve shows: how far the net profit moved over those months.
        cells.number[NetProfitColumn] = curve.back() - curve.front();
        const QString first = formatFourDecimals(curve.front(), m_locale);
        const QString last = formatFourDecimals(curve.back(), m_locale);
        cells.curveText = QStringLiteral("%1 to %2").arg(first, last);
        cells.curveAccessible = QStringLiteral("Net profit from %1 to %2").arg(first, last);
    }
    return cells;
}

void SignalBoardModel::setGrouped(bool grouped) {
    if (grouped == m_grouped)
        return;
    // Headings come and go: the rows change in number, so the views start afresh.
    beginResetModel();
    m_grouped = grouped;
    arrangeLines();
    endResetModel();
}

void SignalBoardModel::sort(int column, Qt::SortOrder order) {
    rearrange([&] {
        m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
        m_sortOrder = order;
    });
}

void SignalBoardModel::rearrange(const std::function<void()>& change) {
    emit layoutAboutToBeChanged();
    const std::vector<Line> oldLines = m_lines;
    change();
    arrangeLines();
    // Whatever the view holds on to (its current row, its selection) follows its line.
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : old) {
        const auto found = std::find(m_lines.begin(), m_lines.end(), oldLines[index.row()]);
        moved << (found == m_lines.end()
                      ? QModelIndex()
                      : createIndex(int(found - m_lines.begin()), index.column()));
    }
    changePersistentIndexList(old, moved);
    emit layoutChanged();
}

bool SignalBoardModel::before(std::size_t a, std::size_t b) const {
    const Cells& left = m_cells[a];
    const Cells& right = m_cells[b];
    if (m_sortColumn >= 0) {
        const auto column = std::size_t(m_sortColumn);
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        if (isNumberColumn(m_sortColumn)) {
            const auto& x = left.number[column];
            const auto& y = right.number[column];
            if (x.has_value() != y.has_value())
                return x.has_value(); // missing figures last
            if (x && *x != *y)
                return descending ? *x > *y : *x < *y;
        } else {
            const QString& x = left.text[column];
            const QString& y = right.text[column];
            if (x.isEmpty() != y.isEmpty())
                return !x.isEmpty();
            const int compared = x.compare(y, Qt::CaseInsensitive);
            if (compared != 0)
                return descending ? compared > 0 : compared < 0;
        }
    }
    return left.menuOrder < right.menuOrder;
}

void SignalBoardModel::arrangeLines() {
    std::vector<std::size_t> order(m_instruments.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return before(a, b); });
    m_lines.clear();
    if (!m_grouped) {
        for (std::size_t i : order)
            m_lines.push_back({false, m_instruments[i].figures.window, i});
        return;
    }
    for (MarketKind kind : kMarketWindows) {
        m_lines.push_back({true, kind, 0});
        for (std::size_t i : order)
            if (m_instruments[i].figures.window == kind)
                m_lines.push_back({false, kind, i});
    }
}

bool SignalBoardModel::isHeading(int row) const {
    return row >= 0 && row < int(m_lines.size()) && m_lines[std::size_t(row)].heading;
}

std::optional<qint16> SignalBoardModel::instrumentAt(int row) const {
    if (row < 0 || row >= int(m_lines.size()) || m_lines[std::size_t(row)].heading)
        return std::nullopt;
    return m_instruments[m_lines[std::size_t(row)].instrument].figures.id;
}

int SignalBoardModel::rowOfInstrument(qint16 id) const {
    for (int row = 0; row < int(m_lines.size()); ++row)
        if (instrumentAt(row) == id)
            return row;
    return -1;
}

QString SignalBoardModel::cellText(int row, int column) const {
    if (row < 0 || row >= int(m_lines.size()) || column < 0 || column >= ColumnCount)
        return QString();
    const Line& line = m_lines[std::size_t(row)];
    if (line.heading)
        return column == 0 ? QString::fromLatin1(groupMenu(line.window).caption) : QString();
    return m_cells[line.instrument].text[std::size_t(column)];
}

int SignalBoardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

int SignalBoardModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SignalBoardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return QVariant();
    const int column = index.column();
    const Line& line = m_lines[std::size_t(index.row())];
    if (line.heading) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == CopyTextRole)
            return cellText(index.row(), column);
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    }
    const Cells& cells = m_cells[line.instrument];
    switch (role) {
    case Qt::DisplayRole:
        return cells.text[std::size_t(column)];
    case CopyTextRole:
        return column == NetProfitColumn ? cells.curveText : cells.text[std::size_t(column)];
    case Qt::AccessibleTextRole:
        if (column == NetProfitColumn)
            return cells.curveAccessible;
        return cells.text[std::size_t(column)];
    case CurveRole:
        if (column != NetProfitColumn)
            return QVariant();
        return QVariant::fromValue(
            QList<double>(m_instruments[line.instrument].figures.recentNetProfit.begin(),
                          m_instruments[line.instrument].figures.recentNetProfit.end()));
    case Qt::FontRole:
        if (cells.changed) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (column == SignalColumn && m_instruments[line.instrument].figures.signal)
            return signalCaptionColour(*m_instruments[line.instrument].figures.signal);
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (isNumberColumn(column) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ToolTipRole:
        return cells.note.isEmpty() ? QVariant() : cells.note;
    default:
        return QVariant();
    }
}

QVariant SignalBoardModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return boardColumnTitle(section);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return boardColumnExplanation(section);
    case Qt::InitialSortOrderRole:
        return int(Qt::AscendingOrder);
    default:
        return QVariant();
    }
}

Qt::ItemFlags SignalBoardModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || isHeading(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace qrx
