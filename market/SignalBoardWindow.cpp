#include "market/SignalBoardWindow.h"

#include "core/AppState.h"
#include "market/ForecastAgeLabel.h"
#include "market/GridView.h"
#include "market/NetProfitSparkline.h"
#include "market/TrackRecordRequest.h"
#include "marketsession/ForecastFigures.h"
#include "marketsession/SignalBoardModel.h"
#include "widgets/ScreenPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace qrx {

namespace {

/// Draws a market window's heading row, which can't be selected, in the normal text colour
/// on the colour of buttons rather than greyed out.
class GroupHeadingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.flags() != Qt::NoItemFlags)
            return;
        // The view hands a cell that can't be entered the disabled colours.
        option->state |= QStyle::State_Enabled;
        option->palette.setCurrentColorGroup(QPalette::Active);
        option->backgroundBrush = option->palette.brush(QPalette::Active, QPalette::Button);
        option->palette.setBrush(QPalette::Text,
                                 option->palette.brush(QPalette::Active, QPalette::ButtonText));
    }
};

} // namespace

SignalBoardWindow::SignalBoardWindow(QWidget* parent)
    : QWidget(parent), m_model(new SignalBoardModel(this)), m_view(new GridView(this)),
      m_keepGroups(new QCheckBox(tr("Keep groups"), this)),
      m_forecastAge(new ForecastAgeLabel(this)) {
    setObjectName(QStringLiteral("SignalBoard"));
    setWindowTitle(QStringLiteral("Signal Board"));
    setAccessibleName(QStringLiteral("Signal Board"));

    m_keepGroups->setObjectName(QStringLiteral("keepGroups"));
    m_keepGroups->setChecked(true);
    m_keepGroups->setAccessibleName(m_keepGroups->text());
    m_keepGroups->setToolTip(tr("Show the instruments under their market windows, sorted "
                                "within each"));
    connect(m_keepGroups, &QCheckBox::toggled, this, [this](bool keep) {
        const qint16 current = currentInstrument();
        m_model->setGrouped(keep);
        setCurrentInstrument(current);
    });

    m_view->setObjectName(QStringLiteral("BoardGrid"));
    m_view->setAccessibleName(QStringLiteral("Signal Board"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GroupHeadingDelegate(m_view));
    m_view->setItemDelegateForColumn(SignalBoardModel::NetProfitColumn,
                                     new NetProfitSparkline(SignalBoardModel::CurveRole, m_view));
    m_view->setCopyRole(SignalBoardModel::CopyTextRole);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    // Unsorted at first: the instruments in the order of their menus.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SignalBoardWindow::applySpans);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &SignalBoardWindow::applySpans);
    // Widths the user gives stay through a refill; the board's own fitting is not one.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (!m_fitting)
                    m_userWidths[column] = width;
            });
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });

    connect(m_view, &GridView::rowChosen, this, &SignalBoardWindow::chooseRow);
    QMenu* menu = m_view->menu();
    m_sortAction = menu->addAction(QString());
    m_sortAction->setObjectName(QStringLiteral("sortAction"));
    connect(m_sortAction, &QAction::triggered, this, &SignalBoardWindow::sortByCurrentColumn);
    auto* record = menu->addAction(tr("&Track Record"));
    record->setObjectName(QStringLiteral("trackRecordAction"));
    record->setShortcuts(
        {QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Return)),
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))});
    record->setShortcutContext(Qt::WidgetShortcut);
    m_view->addAction(record);
    connect(record, &QAction::triggered, this, [this] {
        if (const auto id = m_model->instrumentAt(m_view->currentIndex().row()))
            requestTrackRecord(*id);
    });
    connect(menu, &QMenu::aboutToShow, this, [this, record] {
        const int column = std::max(0, m_view->currentIndex().column());
        m_sortAction->setText(tr("&Sort by %1").arg(boardColumnTitle(column)));
        record->setEnabled(m_model->instrumentAt(m_view->currentIndex().row()).has_value());
    });

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_keepGroups);
    top->addSpacing(m_keepGroups->fontMetrics().averageCharWidth() * 4);
    top->addWidget(m_forecastAge, 1);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);

    refill();
}

SignalBoardWindow::~SignalBoardWindow() = default;

void SignalBoardWindow::refill() {
    const qint16 current = currentInstrument();
    const int column = m_view->currentIndex().column();
    const QList<qint16> selected = selectedInstruments();
    const QLocale locale; // the program's locale, as the market windows use it
    m_model->setInstruments(boardFigures(appState().session, appState().forecastFile, locale),
                            locale);
    m_forecastAge->readForecast();
    applyChanges();
    setCurrentInstrument(current);
    // The model's reset took the current column away with the rows.
    if (column > 0)
        m_view->selectionModel()->setCurrentIndex(
            m_model->index(m_view->currentIndex().row(), column), QItemSelectionModel::NoUpdate);
    selectInstruments(selected);
}

QList<qint16> SignalBoardWindow::selectedInstruments() const {
    QList<qint16> ids;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        if (const auto id = m_model->instrumentAt(index.row()))
            ids << *id;
    return ids;
}

void SignalBoardWindow::selectInstruments(const QList<qint16>& ids) {
    QItemSelection selection;
    for (const qint16 id : ids) {
        const int row = m_model->rowOfInstrument(id);
        if (row >= 0)
            selection.select(m_model->index(row, 0),
                             m_model->index(row, SignalBoardModel::ColumnCount - 1));
    }
    if (!selection.isEmpty())
        m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
}

void SignalBoardWindow::showChanges(std::vector<SignalChange> changes) {
    const qint16 current = currentInstrument();
    m_changes = std::move(changes);
    applyChanges();
    setCurrentInstrument(current);
}

void SignalBoardWindow::applyChanges() {
    // With no file before to compare with, the signals new on the newest date are news.
    m_model->setChanges(
        m_changes ? *m_changes : signalsNewOn(m_model->instruments(), m_forecastAge->newestDate()));
    fitColumns();
}

void SignalBoardWindow::followNewDay() {
    m_forecastAge->showAge();
}

void SignalBoardWindow::applySpans() {
    m_view->clearSpans();
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->isHeading(row))
            m_view->setSpan(row, 0, 1, SignalBoardModel::ColumnCount);
}

void SignalBoardWindow::fitColumns() {
    m_fitting = true;
    m_view->resizeColumnsToContents();
    for (const auto& [column, width] : m_userWidths)
        m_view->setColumnWidth(column, width);
    m_view->resizeRowsToContents();
    m_fitting = false;
}

qint16 SignalBoardWindow::currentInstrument() const {
    return m_model->instrumentAt(m_view->currentIndex().row()).value_or(0);
}

void SignalBoardWindow::setCurrentInstrument(qint16 id) {
    int row = m_model->rowOfInstrument(id);
    for (int r = 0; row < 0 && r < m_model->rowCount(); ++r)
        if (m_model->instrumentAt(r))
            row = r;
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row, std::max(0, m_view->currentIndex().column()));
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

QString SignalBoardWindow::selectionText() const {
    return m_view->selectionText();
}

void SignalBoardWindow::copySelection() const {
    m_view->copySelection();
}

QMenu* SignalBoardWindow::menu() const {
    return m_view->menu();
}

void SignalBoardWindow::sortByCurrentColumn() {
    const int column = std::max(0, m_view->currentIndex().column());
    const bool again = m_model->sortColumn() == column;
    const bool ascending = !again || m_model->sortOrder() == Qt::DescendingOrder;
    m_view->sortByColumn(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void SignalBoardWindow::chooseRow(int row) {
    if (const auto id = m_model->instrumentAt(row))
        emit instrumentChosen(*id);
}

void SignalBoardWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    showMaximizedInPlace(this);
    // Filled while still small, the view may have scrolled its first heading away.
    if (m_view->currentIndex().row() <= 1)
        m_view->scrollToTop();
    m_view->setFocus();
}

} // namespace qrx
