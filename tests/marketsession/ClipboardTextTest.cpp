#include "marketsession/ClipboardText.h"

#include <QAbstractTableModel>
#include <gtest/gtest.h>

using namespace qrx;

namespace {

class FixedModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return 3; }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        static const char* cells[3][2] = {
            {"7/16/97", "1.50"}, {"7/17/97", "1.60"}, {"7/18/97", "a\tb\nc"}};
        return role == Qt::DisplayRole ? QVariant(cells[index.row()][index.column()]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override {
        return role == Qt::DisplayRole ? QVariant(section == 0 ? "Date" : "Close") : QVariant();
    }
};

} // namespace

TEST(ClipboardText, HeaderLineThenSelectedRowsInOrderTabSeparated) {
    FixedModel model;
    EXPECT_EQ(clipboardText(model, {2, 0, 2, 7}), "Date\tClose\n7/16/97\t1.50\n7/18/97\ta b c\n");
    EXPECT_EQ(clipboardText(model, {}), "Date\tClose\n");
}
