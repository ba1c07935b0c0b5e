#include "market/GridView.h"

#include "marketsession/ClipboardText.h"
#include "widgets/FocusMark.h"
#include "widgets/MenuKey.h"
#include "widgets/WidestText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <algorithm>

namespace qrx {

GridView::GridView(QWidget* parent, QWidget* markAround)
    : QTableView(parent), m_menu(new QMenu(this)), m_copy(new QAction(tr("&Copy"), this)) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide(); // no record selectors
    horizontalHeader()->setHighlightSections(false);

    m_copy->setObjectName(QStringLiteral("copyAction"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    connect(m_copy, &QAction::triggered, this, &GridView::copySelection);
    addAction(m_copy);
    m_menu->addAction(m_copy);
    markFocus(this, markAround);
}

int GridView::currentRowForCopy() const {
    if (m_currentRow)
        return m_currentRow();
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QList<int> GridView::selectedRowsInOrder() const {
    QList<int> rows;
    if (selectionModel())
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> GridView::rowsToCopy() const {
    QList<int> rows = selectedRowsInOrder();
    if (rows.isEmpty() && currentRowForCopy() >= 0)
        rows << currentRowForCopy();
    QList<int> copied;
    for (int row : rows)
        if (model() && model()->flags(model()->index(row, 0)) & Qt::ItemIsSelectable)
            copied << row;
    return copied;
}

QString GridView::selectionText() const {
    return model() ? clipboardText(*model(), rowsToCopy(), m_copyRole) : QString();
}

void GridView::copySelection() const {
    QApplication::clipboard()->setText(selectionText());
}

void GridView::popupMenu(const QPoint& globalPosition) {
    m_menu->popup(globalPosition);
}

void GridView::popupMenuAtCurrentCell() {
    const QModelIndex current = currentIndex();
    QRect cell = current.isValid() ? visualRect(current) : QRect();
    if (!cell.isValid() || !viewport()->rect().intersects(cell))
        cell = QRect(viewport()->rect().center(), QSize(1, 1));
    popupMenu(viewport()->mapToGlobal(cell.intersected(viewport()->rect()).center()));
}

int GridView::fittedColumnWidth(int column) const {
    if (!model() || column < 0 || column >= model()->columnCount())
        return 0;
    // The delegate draws a cell's text inside a margin on either side; the grid line takes
    // one more pixel.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int widest = widestTextPixels(QFontMetricsF(font()), model()->rowCount(), [&](int row) {
        return model()->index(row, column).data(Qt::DisplayRole).toString();
    });
    const int cells = widest > 0 ? widest + 2 * margin + (showGrid() ? 1 : 0) : 0;
    return std::max(cells, horizontalHeader()->sectionSizeHint(column));
}

void GridView::fitColumnsToTexts() {
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnWidth(column, fittedColumnWidth(column));
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (isMenuKey(*event)) {
        popupMenuAtCurrentCell();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter comes with the keypad modifier.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        currentIndex().isValid()) {
        emit rowChosen(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard)
        popupMenuAtCurrentCell();
    else if (m_mouseOpensMenu)
        popupMenu(event->globalPos());
    event->accept();
}

} // namespace qrx
