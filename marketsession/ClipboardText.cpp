#include "marketsession/ClipboardText.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <algorithm>

namespace qrx {

namespace {

QString cellText(const QVariant& value) {
    QString text = value.toString();
    for (QChar& c : text) {
        // Each character is replaced singly, so a "\r\n" in a cell becomes two blanks.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

} // namespace

QString clipboardText(const QAbstractItemModel& model, QList<int> rows, int role) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int columns = model.columnCount();
    QString text;
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells << cellText(model.headerData(c, Qt::Horizontal, Qt::DisplayRole));
    text += cells.join(u'\t') + u'\n';
    for (int row : rows) {
        if (row < 0 || row >= model.rowCount())
            continue;
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells << cellText(model.data(model.index(row, c), role));
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

} // namespace qrx
