#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace qrx {

/// The text that copying grid rows puts on the clipboard: a header line of the column
/// captions, then one line per row in ascending row order, cells as the grid shows them,
/// separated by tabs. Tabs and line breaks inside a cell become blanks so that every row
/// stays one line of a spreadsheet. Lines end in "\n". Rows outside the model are skipped.
QString clipboardText(const QAbstractItemModel& model, QList<int> rows);

} // namespace qrx
