#pragma once

#include <QList>
#include <QString>
#include <Qt>

class QAbstractItemModel;

namespace qrx {

/// The text that copying grid rows puts on the clipboard: a header line of the column
/// captions, then one line per row in ascending row order, cells as the grid shows them,
/// separated by tabs. Tabs and line breaks inside a cell become blanks so that every row
/// stays one line of a spreadsheet. Lines end in "\n". Rows outside the model are skipped.
/// The cells are read in `role`, for a model that copies other texts than it shows.
QString clipboardText(const QAbstractItemModel& model, QList<int> rows, int role = Qt::DisplayRole);

} // namespace qrx
