#pragma once

#include "market/GridView.h"
#include "marketsession/GridTableModel.h"

#include <QFrame>

class QHelpEvent;
class QKeyEvent;
#include <QString>
#include <map>
#include <optional>

class QLabel;
class QMenu;

namespace qrx {

class DataSource;
class MarkedHeader;

/// A data grid bound to a data source (`TDBGridS1`, `TDBGridS2`): a caption bar over
/// the rows, read-only rows of one height, columns the user can widen. Widths and the
/// row height are in twips. The grid's current row follows the source's current row.
/// The rows' keys, the grid menu and copying are its GridView's: selected rows copy to the
/// clipboard (Ctrl+C, or Copy in the grid menu, which the Menu key and Shift+F10 open; the
/// right button's menu is the market window's to open). A column is never narrower than its widest
/// cell or header; a cell cut off by the view's edge shows its whole text as a tooltip. With
/// headers shown, Enter or Space on the current cell chooses its column as a header click does. Tab
/// leaves the grid.
class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setStoredColumns(std::vector<GridTableModel::Column> columns);
    GridTableModel* model() const { return m_model; }
    GridView* view() const { return m_view; }

    /// The caption bar shows only while the caption has text.
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setHeadersVisible(bool visible);

    int columnCount() const;
    /// Column width in twips; kept across refills until set again.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int twips);
    QString columnNumberFormat(int column) const;
    void setColumnNumberFormat(int column, const QString& numberFormat);
    QString columnDataField(int column) const;
    /// The width in pixels that the column's widest cell or header needs.
    int fittedColumnPixels(int column) const;
    int rowHeight() const { return m_rowHeightTwips; }
    void setRowHeight(int twips);

    /// Whether following the source's current row also selects it on the screen. A grid
    /// that doesn't still reports the source's row as its current row.
    void setMarksSourceRow(bool marks) { m_marksSourceRow = marks; }

    /// A column header's text as it shows, with the chart mark where it has one.
    QString headerText(int column) const;
    /// The column whose header carries the chart mark, or -1.
    int markedColumn() const;
    void setMarkedColumn(int column);
    /// Puts the chart mark on the column whose data field this is (any case, blanks
    /// around it ignored); an empty field, or one no column shows, leaves no mark.
    void markColumnOfField(const QString& field);

    /// The row that follows the source's current row, or -1 (none, or past the end).
    int currentRow() const;
    QList<int> selectedRows() const;
    /// Header line and the selected rows (the current row when none is selected).
    QString selectionText() const;
    void copySelection() const;
    /// Opens the grid menu (Copy) at a global position without waiting for it.
    void popupMenu(const QPoint& globalPosition);
    QMenu* menu() const;

signals:
    /// A column header was clicked; the column counts as selected when this arrives.
    void headerClicked(int column);
    /// A mouse button was released over the grid.
    void mouseReleased(Qt::MouseButton button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followSource();
    void applyCurrentRow();
    void applyColumnWidths();
    void onHeaderClicked(int column);
    void fitColumnWidths();
    bool handleViewKey(QKeyEvent* key);
    bool showCellToolTip(QHelpEvent* help);

    GridTableModel* m_model;
    GridView* m_view;
    MarkedHeader* m_header;
    QLabel* m_captionBar;
    QString m_caption;
    DataSource* m_source = nullptr;
    std::map<int, int> m_widthTwips; ///< by column; unset columns take the default
    int m_rowHeightTwips = 225;
    std::optional<int> m_pendingRow; ///< source's current row, applied once shown
    bool m_applyingWidths = false;
    bool m_marksSourceRow = true;
    bool m_fitPending = false;
    int m_sourceRow = -1; ///< the source's row, for a grid that doesn't mark it
};

} // namespace qrx
