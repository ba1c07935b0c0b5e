#include "marketsession/GridTableModel.h"

#include "forecast/DataSource.h"
#include "marketsession/GridFormatter.h"

namespace qrx {

GridTableModel::GridTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_formatter(defaultGridFormatter()) {}

void GridTableModel::setDataSource(DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &DataSource::recordsetChanged, this, &GridTableModel::refill);
    refill();
}

void GridTableModel::setColumns(std::vector<Column> columns) {
    beginResetModel();
    m_stored = std::move(columns);
    resolveColumns();
    endResetModel();
}

QString GridTableModel::dataField(int column) const {
    return column >= 0 && column < static_cast<int>(m_shown.size()) ? m_shown[column].dataField
                                                                    : QString();
}

QString GridTableModel::numberFormat(int column) const {
    return column >= 0 && column < static_cast<int>(m_shown.size()) ? m_shown[column].numberFormat
                                                                    : QString();
}

void GridTableModel::setNumberFormat(int column, const QString& numberFormat) {
    if (column < 0 || column >= static_cast<int>(m_shown.size()))
        return;
    m_shown[column].numberFormat = numberFormat;
    // Kept in the stored layout too, so the format outlives the next refill.
    if (column < static_cast<int>(m_stored.size()))
        m_stored[column].numberFormat = numberFormat;
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

void GridTableModel::setFormatter(GridValueFormatter formatter) {
    beginResetModel();
    m_formatter = std::move(formatter);
    endResetModel();
}

void GridTableModel::setLocale(const QLocale& locale) {
    beginResetModel();
    m_locale = locale;
    endResetModel();
}

bool GridTableModel::usesResultColumns() const {
    for (const Column& column : m_stored) {
        if (!column.dataField.trimmed().isEmpty())
            return false;
    }
    return true;
}

void GridTableModel::refill() {
    beginResetModel();
    const Recordset* rows = m_source ? m_source->recordset() : nullptr;
    m_data = rows && rows->isOpen() ? rows->data() : nullptr;
    resolveColumns();
    endResetModel();
}

// A layout that names no data field shows the result's own columns, keeping the stored
// placeholders' formats and alignment in order; otherwise each stored column looks up its
// field by name, so a column missing from the result shows empty cells.
void GridTableModel::resolveColumns() {
    m_shown.clear();
    m_resultColumn.clear();
    if (usesResultColumns() && m_data) {
        for (int i = 0; i < m_data->columnNames.size(); ++i) {
            Column column = i < static_cast<int>(m_stored.size()) ? m_stored[i] : Column{};
            column.dataField = m_data->columnNames[i];
            column.caption = column.dataField;
            m_shown.push_back(column);
            m_resultColumn.push_back(i);
        }
        return;
    }
    m_shown = m_stored;
    for (const Column& column : m_shown)
        m_resultColumn.push_back(m_data ? m_data->columnIndex(column.dataField.trimmed()) : -1);
}

QString GridTableModel::displayText(int row, int column) const {
    if (!m_data || row < 0 || row >= static_cast<int>(m_data->rows.size()) || column < 0 ||
        column >= static_cast<int>(m_shown.size()))
        return {};
    const int source = m_resultColumn[column];
    const auto& cells = m_data->rows[row];
    if (source < 0 || source >= static_cast<int>(cells.size()))
        return {};
    return m_formatter(cells[source], m_shown[column].numberFormat, m_locale);
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_data)
        return 0;
    return static_cast<int>(m_data->rows.size());
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_shown[index.column()].alignment);
    default:
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= static_cast<int>(m_shown.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_shown[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_shown[section].alignment);
    return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace qrx
