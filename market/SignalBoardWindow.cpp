#include "market/SignalBoardWindow.h"

#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "market/NetProfitSparkline.h"
#include "marketsession/ForecastAgeText.h"
#include "marketsession/SignalBoardModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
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
    : QWidget(parent), m_model(new SignalBoardModel(this)), m_view(new QTableView(this)),
      m_keepGroups(new QCheckBox(tr("Keep groups"), this)), m_forecastAge(new QLabel(this)),
      m_menu(new QMenu(this)) {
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
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setWordWrap(false);
    m_view->setTabKeyNavigation(false);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    // Unsorted at first: the instruments in the order of their menus.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SignalBoardWindow::applySpans);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &SignalBoardWindow::applySpans);
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });

    auto* copy = new QAction(tr("&Copy"), this);
    copy->setObjectName(QStringLiteral("copyAction"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &SignalBoardWindow::copySelection);
    addAction(copy);
    m_menu->addAction(copy);
    m_sortAction = m_menu->addAction(QString());
    m_sortAction->setObjectName(QStringLiteral("sortAction"));
    connect(m_sortAction, &QAction::triggered, this, &SignalBoardWindow::sortByCurrentColumn);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        const int column = std::max(0, m_view->currentIndex().column());
        m_sortAction->setText(tr("&Sort by %1").arg(boardColumnTitle(column)));
    });
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        m_menu->popup(m_view->viewport()->mapToGlobal(position));
    });
    m_view->installEventFilter(this);

    m_forecastAge->setObjectName(QStringLiteral("ForecastAge"));
    m_forecastAge->setTextInteractionFlags(Qt::TextSelectableByMouse);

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
    const QLocale locale; // the program's locale, as the market windows use it
    m_model->setInstruments(readBoard(appState().session, appState().forecastFile, locale), locale);
    m_newestDate = QDate();
    try {
        if (appState().session)
            m_newestDate = newestForecastDate(*appState().session->database()).value_or(QDate());
    } catch (const std::exception&) {
        // The figures say what can't be read; the age line is left out.
    }
    applyChanges();
    showForecastAge();
    setCurrentInstrument(current);
}

void SignalBoardWindow::showChanges(std::vector<SignalChange> changes) {
    const qint16 current = currentInstrument();
    m_changes = std::move(changes);
    applyChanges();
    setCurrentInstrument(current);
}

void SignalBoardWindow::applyChanges() {
    // With no file before to compare with, the signals new on the newest date are news.
    m_model->setChanges(m_changes ? *m_changes
                                  : signalsNewOn(m_model->instruments(), m_newestDate));
    fitColumns();
}

void SignalBoardWindow::showForecastAge() {
    const QString text = m_newestDate.isValid()
                             ? forecastAgeText(appState().forecastFile, m_newestDate,
                                               appState().forecastAgeDays, QLocale())
                             : QString();
    m_forecastAge->setText(text);
    m_forecastAge->setAccessibleName(text);
    m_forecastAge->setVisible(!text.isEmpty());
}

void SignalBoardWindow::applySpans() {
    m_view->clearSpans();
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->isHeading(row))
            m_view->setSpan(row, 0, 1, SignalBoardModel::ColumnCount);
}

void SignalBoardWindow::fitColumns() {
    m_view->resizeColumnsToContents();
    m_view->resizeRowsToContents();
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
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && m_view->currentIndex().isValid())
        rows << m_view->currentIndex().row();
    return m_model->copyText(rows);
}

void SignalBoardWindow::copySelection() const {
    QApplication::clipboard()->setText(selectionText());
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

void SignalBoardWindow::popupMenuAtCurrentRow() {
    const QModelIndex current = m_view->currentIndex();
    QRect cell = current.isValid() ? m_view->visualRect(current) : QRect();
    if (!cell.isValid() || !m_view->viewport()->rect().intersects(cell))
        cell = QRect(m_view->viewport()->rect().center(), QSize(1, 1));
    m_menu->popup(m_view->viewport()->mapToGlobal(cell.center()));
}

bool SignalBoardWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter comes with the keypad modifier.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            chooseRow(m_view->currentIndex().row());
            return true;
        }
        if (key->key() == Qt::Key_Menu) {
            popupMenuAtCurrentRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SignalBoardWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMaximized();
    else if (isWindow())
        showMaximized();
    // Filled while still small, the view may have scrolled its first heading away.
    if (m_view->currentIndex().row() <= 1)
        m_view->scrollToTop();
    m_view->setFocus();
}

} // namespace qrx
