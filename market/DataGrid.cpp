#include "market/DataGrid.h"

#include "forecast/DataSource.h"
#include "marketsession/ClipboardText.h"
#include "widgets/Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace qrx {

namespace {

constexpr int kDefaultColumnTwips = 1000;

int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent), m_model(new GridTableModel(this)), m_view(new QTableView(this)),
      m_captionBar(new QLabel(this)), m_menu(new QMenu(this)) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_captionBar->setObjectName(QStringLiteral("captionBar"));
    m_captionBar->setAlignment(Qt::AlignCenter);
    m_captionBar->setFrameShape(QFrame::Panel);
    m_captionBar->setFrameShadow(QFrame::Raised);
    m_captionBar->setAutoFillBackground(true);
    m_captionBar->hide();
    layout->addWidget(m_captionBar);
    layout->addWidget(m_view);

    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide(); // no record selectors
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setSectionsMovable(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setSectionsClickable(true);
    setRowHeight(m_rowHeightTwips);

    auto* copy = new QAction(tr("&Copy"), this);
    copy->setObjectName(QStringLiteral("copyAction"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &DataGrid::copySelection);
    addAction(copy);
    m_menu->addAction(copy);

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

    for (QWidget* target :
         {static_cast<QWidget*>(m_view->viewport()),
          static_cast<QWidget*>(m_view->horizontalHeader()), static_cast<QWidget*>(m_captionBar)})
        target->installEventFilter(this);
}

void DataGrid::setDataSource(DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &DataSource::repositioned, this, &DataGrid::followSource);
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

int DataGrid::columnWidth(int column) const {
    const auto found = m_widthTwips.find(column);
    return found == m_widthTwips.end() ? kDefaultColumnTwips : found->second;
}

void DataGrid::setColumnWidth(int column, int twips) {
    m_widthTwips[column] = twips;
    m_applyingWidths = true;
    m_view->setColumnWidth(column, twipsX(this, twips));
    m_applyingWidths = false;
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
    const int pixels = std::max(1, twipsY(this, twips));
    m_view->verticalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setDefaultSectionSize(pixels);
}

void DataGrid::applyColumnWidths() {
    m_applyingWidths = true;
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, twipsX(this, columnWidth(c)));
    m_applyingWidths = false;
}

// The source moves row by row through whole result sets while charts load; a hidden grid
// only notes the row and takes it up when it is shown.
void DataGrid::followSource() {
    const Recordset* rows = m_source ? m_source->recordset() : nullptr;
    m_pendingRow = rows && rows->isOpen() && rows->hasCurrentRow() ? rows->position() : -1;
    if (isVisible())
        applyCurrentRow();
}

void DataGrid::applyCurrentRow() {
    if (!m_pendingRow)
        return;
    const int row = *m_pendingRow;
    m_pendingRow.reset();
    if (row < 0 || row >= m_model->rowCount()) {
        m_view->selectionModel()->clear();
        return;
    }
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
    if (m_pendingRow)
        return *m_pendingRow;
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> DataGrid::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString DataGrid::selectionText() const {
    QList<int> rows = selectedRows();
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    return clipboardText(*m_model, rows);
}

void DataGrid::copySelection() const {
    QApplication::clipboard()->setText(selectionText());
}

void DataGrid::popupMenu(const QPoint& globalPosition) {
    m_menu->popup(globalPosition);
}

void DataGrid::onHeaderClicked(int column) {
    emit headClick(column);
    emit selChange();
}

void DataGrid::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    applyCurrentRow();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint place =
            static_cast<QWidget*>(watched)->mapTo(this, mouse->position().toPoint());
        emit mouseUp(buttonCode(mouse->button()), shiftCode(mouse->modifiers()),
                     pixelsToTwips(place.x(), logicalDpiX()),
                     pixelsToTwips(place.y(), logicalDpiY()));
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace qrx
