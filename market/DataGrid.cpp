#include "market/DataGrid.h"

#include "forecast/DataSource.h"
#include "market/GridView.h"
#include "widgets/Twips.h"
#include "widgets/WidestText.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace qrx {

namespace {

// At 96 dpi a pixel is 15 twips, so this is about 67 pixels.
constexpr int kDefaultColumnTwips = 1000;

// Set before the header text of the column that the chart shows.
const QString kChartMark = QStringLiteral("\u25CF ");

} // namespace

/// Column headers, one of which may carry the chart mark, drawn pressed in.
class MarkedHeader : public QHeaderView {
public:
    explicit MarkedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    int marked() const { return m_marked; }
    void setMarked(int column) {
        if (column == m_marked)
            return;
        m_marked = column;
        viewport()->update();
    }
    /// The header text's width in the header's font, with room for the mark.
    int neededWidth(int column) const {
        const QString text = model()->headerData(column, Qt::Horizontal).toString();
        // Room for the mark is counted whether or not the column has it, so moving the mark needs
        // a repaint but no new column widths.
        return sectionSizeFromContents(column).width() +
               fontMetrics().horizontalAdvance(kChartMark) + (text.isEmpty() ? 0 : 2);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Changes only the painted option; the model's header text stays unmarked, which is why
        // headerText() adds the mark again for callers.
        if (logicalIndex == m_marked) {
            option->text = kChartMark + option->text;
            option->state |= QStyle::State_Sunken | QStyle::State_On;
        }
    }

private:
    int m_marked = -1;
};

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent), m_model(new GridTableModel(this)), m_view(new GridView(this, this)),
      m_header(new MarkedHeader(m_view)), m_captionBar(new QLabel(this)) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_captionBar->setObjectName(QStringLiteral("captionBar"));
    m_captionBar->setAlignment(Qt::AlignCenter);
    // A caption longer than the grid is wide takes a second line rather than being cut.
    m_captionBar->setWordWrap(true);
    m_captionBar->setFrameShape(QFrame::Panel);
    m_captionBar->setFrameShadow(QFrame::Raised);
    m_captionBar->setAutoFillBackground(true);
    m_captionBar->hide();
    layout->addWidget(m_captionBar);
    layout->addWidget(m_view);

    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    // The market window decides what the right button does over the grid.
    m_view->setMouseOpensMenu(false);
    m_view->setCurrentRowSource([this] { return currentRow(); });
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Scrolled by pixels, a single column wider than the view (a long advice line) can be
    // scrolled to its end; scrolled by columns, it could not.
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setSectionsMovable(false);
    m_view->horizontalHeader()->setSectionsClickable(true);
    setRowHeight(m_rowHeightTwips);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DataGrid::onHeaderClicked);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int pixels) {
                if (!m_applyingWidths)
                    m_widthTwips[column] = pixelsToTwips(pixels, logicalDpiX());
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        m_pendingRow.reset();
        followSource();
    });
    // A new number format changes the widths of a column's texts.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::applyColumnWidths);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &DataGrid::applyColumnWidths);

    for (QWidget* target :
         {static_cast<QWidget*>(m_view->viewport()),
          static_cast<QWidget*>(m_view->horizontalHeader()), static_cast<QWidget*>(m_captionBar)})
        target->installEventFilter(this);
    m_view->installEventFilter(this);
}

void DataGrid::setDataSource(DataSource* source) {
    // Without this, the previous source's moves would still call followSource().
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &DataSource::repositioned, this, &DataGrid::followSource);
    // Comes after m_source is set, so that if the model resets during this call, followSource()
    // already reads the new source.
    m_model->setDataSource(source);
}

void DataGrid::setStoredColumns(std::vector<GridTableModel::Column> columns) {
    m_model->setColumns(std::move(columns));
}

void DataGrid::setCaption(const QString& caption) {
    m_caption = caption;
    m_captionBar->setText(caption);
    m_captionBar->setVisible(!caption.isEmpty());
}

void DataGrid::setHeadersVisible(bool visible) {
    m_view->horizontalHeader()->setVisible(visible);
}

int DataGrid::columnCount() const {
    return m_model->columnCount();
}

// Gives the stored width, which can be less than the width on the screen when the column's text
// needs more.
int DataGrid::columnWidth(int column) const {
    const auto found = m_widthTwips.find(column);
    return found == m_widthTwips.end() ? kDefaultColumnTwips : found->second;
}

void DataGrid::setColumnWidth(int column, int twips) {
    // Stored by column number, not by field, so the width stays with the position when the
    // contents change.
    m_widthTwips[column] = twips;
    applyColumnWidths();
}

QString DataGrid::columnNumberFormat(int column) const {
    return m_model->numberFormat(column);
}

void DataGrid::setColumnNumberFormat(int column, const QString& numberFormat) {
    m_model->setNumberFormat(column, numberFormat);
}

QString DataGrid::columnDataField(int column) const {
    return m_model->dataField(column);
}

void DataGrid::setRowHeight(int twips) {
    m_rowHeightTwips = twips;
    // The default 225 twips give 15 pixels at 96 dpi. The lower bound keeps a zero or tiny height
    // from making the rows vanish.
    const int pixels = std::max(1, twipsY(this, twips));
    // Lowers the header's own minimum, which could otherwise hold small rows taller than asked.
    m_view->verticalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setDefaultSectionSize(pixels);
}

// A hidden grid (as all are while a refresh cycle fills them) is fitted once, as it shows.
void DataGrid::applyColumnWidths() {
    m_fitPending = true;
    if (isVisible())
        fitColumnWidths();
}

void DataGrid::fitColumnWidths() {
    m_fitPending = false;
    // Setting a width emits sectionResized at once, so the flag must be up for the whole loop.
    m_applyingWidths = true;
    // Takes the larger of the stored and the needed width: with 1000 twips (about 67 pixels)
    // stored and 90 pixels needed, the column gets 90; with 40 needed, it keeps 67.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, std::max(twipsX(this, columnWidth(c)), fittedColumnPixels(c)));
    m_applyingWidths = false;
}

int DataGrid::fittedColumnPixels(int column) const {
    // The delegate draws a cell's text inside a margin on either side.
    const int margin =
        m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    const QFontMetrics metrics(m_view->font());
    // The model's candidates stand for every cell only where digits are equally wide.
    int widest = 0;
    if (hasTabularDigits(metrics)) {
        const QStringList texts = m_model->widthCandidateTexts(column);
        widest = widestTextPixels(metrics, static_cast<int>(texts.size()),
                                  [&](int i) { return texts[i]; });
    } else {
        // With digits of unequal width a shorter-looking number may be the wider one, so the text
        // of each row is measured, at a cost that grows with the row count.
        widest = widestTextPixels(metrics, m_model->rowCount(),
                                  [&](int row) { return m_model->displayText(row, column); });
    }
    // Text 50 pixels wide with a margin of 3 needs 50 + 6 + 1 = 57 pixels. A column without text
    // needs nothing here and falls back on its header.
    const int cells = widest > 0 ? widest + 2 * margin + 1 : 0;
    const int header = m_view->horizontalHeader()->isVisible() ? m_header->neededWidth(column) : 0;
    return std::max(cells, header);
}

QString DataGrid::headerText(int column) const {
    const QString text = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return column == markedColumn() ? kChartMark + text : text;
}

int DataGrid::markedColumn() const {
    return m_header->marked();
}

void DataGrid::setMarkedColumn(int column) {
    m_header->setMarked(column);
    m_header->setToolTip(
        column < 0 ? QString() : tr("The chart shows %1").arg(columnDataField(column).trimmed()));
}

void DataGrid::markColumnOfField(const QString& field) {
    int charted = -1;
    // An empty field ends the loop before it starts; otherwise it would match columns that have no
    // data field. There is no early exit, so of several matching columns the last gets the mark.
    for (int c = 0; c < columnCount() && !field.trimmed().isEmpty(); ++c)
        if (columnDataField(c).trimmed().compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            charted = c;
    setMarkedColumn(charted);
}

// The source moves row by row through whole result sets while charts load; a hidden grid
// only notes the row and takes it up when it is shown.
void DataGrid::followSource() {
    const Recordset* rows = m_source ? m_source->recordset() : nullptr;
    // Noted before the check below, because a grid that doesn't mark the source's row still
    // reports it from currentRow(). No source, a closed recordset or no current row gives -1.
    m_sourceRow = rows && rows->isOpen() && rows->hasCurrentRow() ? rows->position() : -1;
    if (!m_marksSourceRow)
        return;
    // Overwrites a row still waiting, so a hidden grid applies just the latest of many moves.
    m_pendingRow = m_sourceRow;
    if (isVisible())
        applyCurrentRow();
}

void DataGrid::applyCurrentRow() {
    if (!m_pendingRow)
        return;
    const int row = *m_pendingRow;
    m_pendingRow.reset();
    // Clearing the selection model drops the current index as well as the selection, so
    // currentRow() then gives -1.
    if (row < 0 || row >= m_model->rowCount()) {
        m_view->selectionModel()->clear();
        return;
    }
    // Keeps the user's current column while the row moves; with no current cell the column is -1
    // and becomes 0.
    const QModelIndex index = m_model->index(row, std::max(0, m_view->currentIndex().column()));
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_view->scrollTo(index);
    // A grid that has just been shown has no laid-out viewport yet; scroll again once the
    // next pass through pending events has laid it out.
    QMetaObject::invokeMethod(
        m_view,
        [view = m_view, index = QPersistentModelIndex(index)] {
            if (index.isValid())
                view->scrollTo(index);
        },
        Qt::QueuedConnection);
}

int DataGrid::currentRow() const {
    if (!m_marksSourceRow)
        return m_sourceRow;
    // While the grid is hidden the view still has its old current cell, so the waiting row is the
    // true answer.
    if (m_pendingRow)
        return *m_pendingRow;
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> DataGrid::selectedRows() const {
    return m_view->selectedRowsInOrder();
}

QString DataGrid::selectionText() const {
    return m_view->selectionText();
}

void DataGrid::copySelection() const {
    m_view->copySelection();
}

void DataGrid::popupMenu(const QPoint& globalPosition) {
    m_view->popupMenu(globalPosition);
}

QMenu* DataGrid::menu() const {
    return m_view->menu();
}

void DataGrid::onHeaderClicked(int column) {
    emit headerClicked(column);
}

bool DataGrid::handleViewKey(QKeyEvent* key) {
    const bool choose =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    // The keypad's Enter comes with the keypad modifier.
    if (choose && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        m_view->horizontalHeader()->isVisible() && m_view->currentIndex().isValid()) {
        onHeaderClicked(m_view->currentIndex().column());
        return true;
    }
    return false;
}

// Shows a cell's whole text where its column or the view's edge cuts it off.
bool DataGrid::showCellToolTip(QHelpEvent* help) {
    const QModelIndex index = m_view->indexAt(help->pos());
    if (!index.isValid()) {
        QToolTip::hideText();
        return true;
    }
    const QString text = m_model->displayText(index.row(), index.column());
    const int margin =
        m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    // Only the visible part counts: a cell 100 pixels wide with 40 scrolled off shows 60, which
    // leaves 54 for text at a margin of 3. Wider text gets the tooltip.
    const QRect shown = m_view->visualRect(index).intersected(m_view->viewport()->rect());
    if (QFontMetrics(m_view->font()).horizontalAdvance(text) > shown.width() - 2 * margin)
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), shown);
    else
        QToolTip::hideText();
    return true;
}

void DataGrid::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Widths are fitted before the row is applied, so that scrolling works with the final column
    // positions.
    if (m_fitPending)
        fitColumnWidths();
    applyCurrentRow();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::KeyPress && handleViewKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QFrame::eventFilter(watched, event);
    }
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip)
        return showCellToolTip(static_cast<QHelpEvent*>(event));
    if (event->type() == QEvent::MouseButtonRelease)
        emit mouseReleased(static_cast<QMouseEvent*>(event)->button());
    return QFrame::eventFilter(watched, event);
}

} // namespace qrx
