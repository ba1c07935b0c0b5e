#pragma once

#include "core/TextFormats.h"
#include "forecast/DataSource.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qrx {

/// Turns one cell value into the text a grid shows, for a column's number format.
using GridValueFormatter =
    std::function<QString(const Value& value, const QString& numberFormat, const QLocale&)>;

/// The rows of a data source's result set as a grid shows them: one grid column per
/// stored column, each showing the result column named by its data field (any case), in
/// its number format. Columns that name no data field give way to the result's own
/// columns. Read-only; refills whenever the source's result set changes.
class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString dataField; ///< empty: a placeholder
        QString caption;
        QString numberFormat;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit GridTableModel(QObject* parent = nullptr);

    /// Binds to a source (or none); the model follows its result set from now on.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }

    /// The stored layout. When no column names a data field, the result's columns show.
    void setColumns(std::vector<Column> columns);
    QString dataField(int column) const;
    QString numberFormat(int column) const;
    void setNumberFormat(int column, const QString& numberFormat);

    void setFormatter(GridValueFormatter formatter);
    void setLocale(const QLocale& locale);
    QLocale locale() const { return m_locale; }

    /// The text of a cell exactly as the grid shows it.
    QString displayText(int row, int column) const;

    /// Some of a column's cell texts, among them, for every cell, one at least as wide in
    /// any font whose digits are all equally wide: what fitting the column needs to measure.
    /// Under a named number format a text's shape follows only from its sign and the count
    /// of integer digits after rounding, and rounding never gives a smaller magnitude more
    /// digits, so per sign and binary exponent only the number of largest magnitude is
    /// formatted; a Short Date's shape follows from its year, its month and whether its day
    /// has one digit. Text, General Number and unformatted columns give the text of every
    /// distinct value; a model with its own formatter gives every cell's text.
    QStringList widthCandidateTexts(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void refill();
    void resolveColumns();
    bool usesResultColumns() const;
    QStringList distinctValueTexts(GridFormat format, int source) const;

    QPointer<DataSource> m_source;
    std::shared_ptr<const ResultData> m_data;
    std::vector<Column> m_stored;
    std::vector<Column> m_shown;
    std::vector<int> m_resultColumn; ///< per shown column: index in the result, or -1
    GridValueFormatter m_formatter;
    bool m_defaultFormatter = true; ///< whether cells show as formatGridValue writes them
    QLocale m_locale;
};

} // namespace qrx
