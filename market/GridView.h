#pragma once

#include <QTableView>
#include <functional>

class QAction;
class QMenu;

namespace qrx {

/// The rows of a read-only table as every grid of the program handles them: the
/// statistics and advice grids (inside DataGrid), the signal board and the track record's
/// tables.
///
/// - Enter (the keypad's too) on a row emits rowChosen; what choosing does is the owner's.
/// - The Menu key and Shift+F10 open the grid menu at the current cell, a right click at
///   the pointer (unless the owner handles the mouse itself: setMouseOpensMenu).
/// - Ctrl+C, or Copy in the menu, copies the header line and the selected rows (the
///   current row when none is selected), tab-separated, cells as the grid shows them.
/// - While it has the focus a frame in the highlight colour marks it (or the control
///   round it), since its current row is always selected and the style's own mark is
///   lost on it.
/// - Tab leaves the grid; the arrows move between cells.
class GridView : public QTableView {
    Q_OBJECT
public:
    /// `markAround` is the control the focus mark frames: the grid itself when null.
    explicit GridView(QWidget* parent = nullptr, QWidget* markAround = nullptr);

    QMenu* menu() const { return m_menu; }
    QAction* copyAction() const { return m_copy; }
    /// The role the cells are copied in (the display text unless set).
    void setCopyRole(int role) { m_copyRole = role; }
    /// Where the current row comes from, for a grid whose current row is not the view's.
    void setCurrentRowSource(std::function<int()> currentRow) {
        m_currentRow = std::move(currentRow);
    }
    /// Whether a right click opens the menu (else the owner handles the mouse).
    void setMouseOpensMenu(bool opens) { m_mouseOpensMenu = opens; }

    /// The selected rows, in ascending order.
    QList<int> selectedRowsInOrder() const;
    /// The rows copied: the selected ones in ascending order, else the current one; rows
    /// that can't be selected (headings) are left out.
    QList<int> rowsToCopy() const;
    QString selectionText() const;
    void copySelection() const;
    /// Opens the menu at a global position without waiting for it.
    void popupMenu(const QPoint& globalPosition);
    /// Opens the menu over the current cell, or the middle of the rows when it is not on show.
    void popupMenuAtCurrentCell();

    /// Each column as wide as its widest cell text or its heading, as resizeColumnsToContents
    /// makes it, but measuring each distinct width of text once (widestTextPixels) rather than
    /// laying every cell out: hundreds of rows cost a handful of measurements.
    void fitColumnsToTexts();
    int fittedColumnWidth(int column) const;

signals:
    /// Enter on a row.
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int currentRowForCopy() const;

    QMenu* m_menu;
    QAction* m_copy;
    int m_copyRole = Qt::DisplayRole;
    std::function<int()> m_currentRow;
    bool m_mouseOpensMenu = true;
};

} // namespace qrx
