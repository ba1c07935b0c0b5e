/*
 * Presents a data source's recordset as a read-only table. m_stored keeps the layout as it was
 * given, m_shown the columns in effect, and m_resultColumn, index for index with m_shown, the
 * result column each of them reads. A new layout or a changed recordset rebuilds the last two
 * through resolveColumns, inside a model reset. Cells are formatted on demand in displayText,
 * while widthCandidateTexts gives column sizing a reduced set of texts where the format permits
 * it.
 */
#include "marketsession/GridTableModel.h"

#include "core/TextFormats.h"
#include "forecast/DataSource.h"
#include "marketsession/GridFormatter.h"

#include <bit>
#include <cmath>
#include <map>
#include <set>

namespace qrx {

GridTableModel::GridTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_formatter(defaultGridFormatter()) {}

// The old source is disconnected first, so that its later changes no longer refill this model.
// Refilling at once shows the new source's present rows, or empties the table when the source is
// null.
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

// Reports the change through dataChanged and not a reset, so views keep their selection. Shown
// columns can outnumber stored ones when the result supplies them; the format of such an extra
// column lasts only until the columns are resolved again.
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
    // The shortcuts in widthCandidateTexts rely on how formatGridValue writes its texts, so a
    // formatter set from outside switches them off.
    m_defaultFormatter = false;
    endResetModel();
}

void GridTableModel::setLocale(const QLocale& locale) {
    beginResetModel();
    m_locale = locale;
    endResetModel();
}

// A layout without any columns counts as well, since no stored column names a field.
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
    // With no source or a closed recordset m_data is null, which means zero rows; the stored
    // columns still give their captions.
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
    // Two placeholders and a result of one column show one column, with the first placeholder's
    // format and alignment. Without data the placeholders themselves are shown.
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
    // Must add one entry per shown column, as both vectors are read with the same index. Without
    // data each entry is -1, which displayText answers with an empty text.
    for (const Column& column : m_shown)
        m_resultColumn.push_back(m_data ? m_data->columnIndex(column.dataField.trimmed()) : -1);
}

QString GridTableModel::displayText(int row, int column) const {
    if (!m_data || row < 0 || row >= static_cast<int>(m_data->rows.size()) || column < 0 ||
        column >= static_cast<int>(m_shown.size()))
        return {};
    const int source = m_resultColumn[column];
    const auto& cells = m_data->rows[row];
    // The row's own length is checked too, so a row with too few cells shows an empty text.
    if (source < 0 || source >= static_cast<int>(cells.size()))
        return {};
    return m_formatter(cells[source], m_shown[column].numberFormat, m_locale);
}

namespace {

// Separates formats whose text width follows from sign and size, or from the parts of a date, from
// those with a varying number of decimals. In a general format 1.5 and 1.25 have the same binary
// exponent but not the same length.
bool hasDigitShapedTexts(GridFormat format) {
    switch (format) {
    case GridFormat::ShortDate:
    case GridFormat::Fixed:
    case GridFormat::Standard:
    case GridFormat::Percent:
    case GridFormat::FourDecimals:
        return true;
    case GridFormat::Plain:
    case GridFormat::GeneralNumber:
        break;
    }
    return false;
}

// The number a named format rounds, as formatGridValue takes it from the value.
double shownNumber(const Value& value) {
    return value.kind() == Value::Kind::Single ? singleAsDecimal(float(value.toDouble()))
                                               : value.toDouble();
}

QDate shownDate(const Value& value) {
    return value.kind() == Value::Kind::DateTime ? value.toDate()
                                                 : JetDateTime{shownNumber(value)}.date();
}

// Cells whose texts differ at most in their digits (and so in no width, when digits are
// equally wide) share a key; the kept cell of each key has the widest text of its cells.
struct ShapeBucket {
    const Value* cell = nullptr;
    double magnitude = 0;
};

// Year and month count in full, the day only by whether it has one digit. 7 March 2024 gives
// 202403 * 2 + 1 = 404807, and any day from the 10th on in that month gives 404806. Invalid dates
// share key 0.
std::int64_t dateShapeKey(const Value& value) {
    const QDate date = shownDate(value);
    if (!date.isValid())
        return 0;
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day); // one calendar conversion for the three
    return (std::int64_t(year) * 100 + month) * 2 + (day < 10 ? 1 : 0);
}

// Groups by binary exponent and sign: 5 and 7 give 4, -5 gives 5, and 8 and 12.5 both give 6. The
// exponent is widened before doubling because the special values lie at the limits of int.
std::int64_t numberShapeKey(double number) {
    // ilogb gives zero, infinity and NaN exponents of their own.
    return std::int64_t(std::ilogb(number)) * 2 + (std::signbit(number) ? 1 : 0);
}

} // namespace

// Collects texts among which the column's widest should be found, so that not every row needs
// measuring. A custom formatter or an unresolved column gets the text of every row, formats of
// free length one text per distinct value, and digit-shaped formats one text per shape key.
QStringList GridTableModel::widthCandidateTexts(int column) const {
    QStringList texts;
    const int rows = rowCount();
    if (column < 0 || column >= columnCount())
        return texts;
    const GridFormat format = gridFormatByName(m_shown[column].numberFormat);
    const int source = m_resultColumn[column];
    if (!m_defaultFormatter || source < 0) {
        texts.reserve(rows);
        for (int row = 0; row < rows; ++row)
            texts.push_back(displayText(row, column));
        return texts;
    }
    // From here on m_data is not null: without data resolveColumns leaves -1 as the source, and
    // that case has returned above.
    if (!hasDigitShapedTexts(format))
        return distinctValueTexts(format, source);
    std::map<std::int64_t, ShapeBucket> buckets;
    // Can be kept while keys are added, because std::map does not move its elements on insertion.
    ShapeBucket* lastBucket = nullptr;
    std::int64_t lastKey = 0;
    bool hasEmpty = false;
    for (const auto& cells : m_data->rows) {
        if (source >= static_cast<int>(cells.size())) {
            // Missing and null cells all show as empty, so a single empty text stands for them
            // after the loop.
            hasEmpty = true;
            continue;
        }
        const Value& cell = cells[source];
        switch (cell.kind()) {
        case Value::Kind::Null:
            hasEmpty = true;
            continue;
        case Value::Kind::Text:
            // Stored text follows no number pattern, so each one is a candidate of its own.
            texts.push_back(cell.toText());
            continue;
        default:
            break;
        }
        std::int64_t key = 0;
        double magnitude = 0;
        if (format == GridFormat::ShortDate) {
            key = dateShapeKey(cell);
        } else {
            const double number = shownNumber(cell);
            key = numberShapeKey(number);
            magnitude = std::fabs(number);
        }
        // Neighbouring rows mostly share a key: the map is searched when it changes.
        if (!lastBucket || key != lastKey)
            lastBucket = &buckets[key];
        lastKey = key;
        ShapeBucket& bucket = *lastBucket;
        // Numbers under one key can differ in digit count, so the larger one stays: 12.5 replaces
        // 8. Dates all have magnitude 0, which keeps the first of each key. The pointer refers
        // into m_data and is used only within this call.
        if (!bucket.cell || magnitude > bucket.magnitude)
            bucket = {&cell, magnitude};
    }
    if (hasEmpty)
        texts.push_back(QString());
    for (const auto& [key, bucket] : buckets)
        texts.push_back(formatGridValue(*bucket.cell, format, m_locale));
    return texts;
}

// Equal values show equal texts, so each distinct value of the column is formatted once
// (running totals repeat a value over many rows).
QStringList GridTableModel::distinctValueTexts(GridFormat format, int source) const {
    QStringList texts;
    // The kind belongs to the key because equal bits can mean different values: 1 as an Integer is
    // one, as a Currency it is one ten-thousandth.
    std::set<std::pair<Value::Kind, std::uint64_t>> seen;
    bool hasEmpty = false;
    for (const auto& cells : m_data->rows) {
        if (source >= static_cast<int>(cells.size())) {
            hasEmpty = true;
            continue;
        }
        const Value& cell = cells[source];
        std::uint64_t bits = 0;
        switch (cell.kind()) {
        case Value::Kind::Null:
            hasEmpty = true;
            continue;
        case Value::Kind::Text:
            texts.push_back(cell.toText());
            continue;
        case Value::Kind::Integer:
            bits = static_cast<std::uint64_t>(cell.toInteger());
            break;
        case Value::Kind::Currency:
            bits = static_cast<std::uint64_t>(cell.toCurrency().tenThousandths);
            break;
        case Value::Kind::Boolean:
        case Value::Kind::Double:
        case Value::Kind::DateTime:
        case Value::Kind::Single:
            // Comparing bit patterns gives the set a strict order even for NaN, and keeps 0.0
            // apart from -0.0.
            bits = std::bit_cast<std::uint64_t>(cell.toDouble()); // each exact
            break;
        }
        if (seen.insert({cell.kind(), bits}).second)
            texts.push_back(formatGridValue(cell, format, m_locale));
    }
    if (hasEmpty)
        texts.push_back(QString());
    return texts;
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0, as Qt expects of table models.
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
        // Needs no range check, since index() makes valid indexes only for existing columns.
        return QVariant::fromValue(m_shown[index.column()].alignment);
    default:
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers are the row numbers counted from 1.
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
    // Without the editable flag views offer no editor, which keeps the table read-only.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace qrx
