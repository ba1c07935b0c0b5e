#pragma once

#include "marketsession/GridTableModel.h"

#include <QFrame>
#include <QString>
#include <map>
#include <optional>

class QLabel;
class QMenu;
class QTableView;

namespace qrx {

class DataSource;

/// A data grid bound to a data source (`TDBGridS1`, `TDBGridS2`): a caption bar over
/// the rows, read-only rows of one height, columns the user can widen. Widths and the
/// row height are in twips. The grid's current row follows the source's current row.
/// Selected rows copy to the clipboard (Ctrl+C, or Copy in the grid menu).
class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setStoredColumns(std::vector<GridTableModel::Column> columns);
    GridTableModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }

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
    int rowHeight() const { return m_rowHeightTwips; }
    void setRowHeight(int twips);

    /// The row that follows the source's current row, or -1 (none, or past the end).
    int currentRow() const;
    QList<int> selectedRows() const;
    /// Header line and the selected rows (the current row when none is selected).
    QString selectionText() const;
    void copySelection() const;
    /// Opens the grid menu (Copy) at a global position without waiting for it.
    void popupMenu(const QPoint& globalPosition);
    QMenu* menu() const { return m_menu; }

signals:
    void headClick(int column);
    /// After a header click, once its column counts as selected.
    void selChange();
    /// A mouse button released over the grid: 1 left, 2 right, 4 middle; shift state
    /// 1 Shift, 2 Ctrl, 4 Alt; the place in twips from the grid's top-left corner.
    void mouseUp(int button, int shift, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followSource();
    void applyCurrentRow();
    void applyColumnWidths();
    void onHeaderClicked(int column);

    GridTableModel* m_model;
    QTableView* m_view;
    QLabel* m_captionBar;
    QMenu* m_menu;
    QString m_caption;
    DataSource* m_source = nullptr;
    std::map<int, int> m_widthTwips; ///< by column; unset columns take the default
    int m_rowHeightTwips = 225;
    std::optional<int> m_pendingRow; ///< source's current row, applied once shown
    bool m_applyingWidths = false;
};

} // namespace qrx
