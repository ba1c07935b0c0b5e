#pragma once

#include "marketsession/InstrumentFigures.h"
#include "marketsession/SignalChanges.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qrx {

class ForecastSession;

/// One instrument on the board: its figures, or why they could not be read.
struct BoardInstrument {
    InstrumentFigures figures;
    QString failure; ///< empty when the figures were read
};

/// The figures of all 24 instruments in id order. An instrument whose rows can't be read
/// keeps its place with the message in `failure`, so that one bad table does not cost the
/// trader the other 23.
std::vector<BoardInstrument> readBoard(const std::shared_ptr<const ForecastSession>& session,
                                       const QString& path, const QLocale& locale);

/// The signal board's rows: one per instrument with each figure in a column of its own,
/// under a heading row per market window (Currencies, Indices, Stocks NYSE, Stocks Nasdaq)
/// while the groups are kept. Unsorted, the instruments stand in the order of their menus.
/// Sorting orders the instruments by one column, within each group while the groups are
/// kept; a missing figure shows as an empty cell and sorts last either way, ties keep the
/// menus' order. The net-profit curve sorts by the movement it draws, its last value less
/// its first. Heading rows can be neither selected nor entered.
class SignalBoardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        InstrumentColumn,
        SignalColumn,
        ChangeColumn,
        SinceColumn,
        AgeColumn,
        CloseColumn,
        StopProfitColumn,
        ToStopProfitColumn,
        StopLossColumn,
        ToStopLossColumn,
        PeriodsColumn,
        ProfitableColumn,
        MeanResultColumn,
        MaxDrawdownColumn,
        CurrentDrawdownColumn,
        NetProfitColumn,
        ColumnCount
    };
    enum Role {
        /// The net-profit curve's values (QList<double>), in the NetProfitColumn.
        CurveRole = Qt::UserRole + 1,
        /// A cell as text for the clipboard: the display text, and the curve's first and
        /// last value in the NetProfitColumn.
        CopyTextRole,
    };

    explicit SignalBoardModel(QObject* parent = nullptr);

    void setInstruments(std::vector<BoardInstrument> instruments, const QLocale& locale);
    const std::vector<BoardInstrument>& instruments() const { return m_instruments; }
    /// How the signals changed (compareBoards, or signalsNewOn at start-up): the Change
    /// column says it, and a changed row is in bold throughout, so that it stands out
    /// without colour. Instruments not among them show an empty Change cell. They stay
    /// until the next call, across setInstruments.
    void setChanges(std::vector<SignalChange> changes);
    const std::vector<SignalChange>& changes() const { return m_changes; }
    /// True when the instrument of a row is among the changes.
    bool changedAt(int row) const;

    bool grouped() const { return m_grouped; }
    void setGrouped(bool grouped);
    /// By a column, or in the menus' order for a column of -1.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    bool isHeading(int row) const;
    /// The instrument id of a row, or nothing for a heading or a row outside the model.
    std::optional<qint16> instrumentAt(int row) const;
    /// The row of an instrument, or -1.
    int rowOfInstrument(qint16 id) const;
    /// The text a cell shows (empty for a heading's other cells and for the curve).
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    /// A row shown: a heading of a market window, or an instrument (its index in
    /// m_instruments).
    struct Line {
        bool heading = false;
        MarketKind window = MarketKind::Cur;
        std::size_t instrument = 0;
        bool operator==(const Line&) const = default;
    };
    /// One instrument's cells, worked out once when the figures arrive.
    struct Cells {
        std::array<QString, ColumnCount> text;
        std::array<std::optional<double>, ColumnCount> number; ///< sort keys of numbers
        QString curveText;                                     ///< the curve's first and last value
        QString curveAccessible;                               ///< the same as a sentence
        QString note; ///< why the row shows no signal, or empty
        int menuOrder = 0;
        bool changed = false; ///< the instrument is among m_changes
    };

    void arrangeLines();
    /// Makes a change that may reorder the rows; the view's current row and selection
    /// follow their instruments.
    void rearrange(const std::function<void()>& change);
    bool before(std::size_t a, std::size_t b) const;
    Cells cellsOf(const BoardInstrument& instrument) const;
    void applyChanges();

    std::vector<BoardInstrument> m_instruments;
    std::vector<SignalChange> m_changes;
    std::vector<Cells> m_cells;
    std::vector<Line> m_lines;
    QLocale m_locale;
    bool m_grouped = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The board's wording, which qrx-report's board shares.

/// The board's column headers and what each figure means (the headers' tooltips).
QString boardColumnTitle(int column);
QString boardColumnExplanation(int column);
/// Why an instrument's window shows no signal; empty when it shows one.
QString outcomeNote(SignalPanelOutcome outcome);

} // namespace qrx
