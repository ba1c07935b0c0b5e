#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <vector>

namespace qrx {

/// The program's own pictures, drawn in code: nothing is loaded from outside.
namespace pictures {
/// A toolbar picture, 32 x 32: 1 market networks, 2 a spare chart, 3 download,
/// 4 help, 5 exit.
QPixmap toolbarPicture(int number);
/// The start-up window's large picture: a network over a price curve.
QPixmap startUpPicture(QSize size);
/// The start-up window's logo.
QPixmap logoPicture(QSize size);
/// The main window's icon.
QIcon applicationIcon();
} // namespace pictures

/// An image list: numbered pictures (from 1) that a toolbar's buttons refer to.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr);
    void add(const QPixmap& picture) { m_pictures.push_back(picture); }
    int count() const { return static_cast<int>(m_pictures.size()); }
    /// The picture of a number from 1; an empty icon for a number outside the list.
    QIcon icon(int number) const;

private:
    std::vector<QPixmap> m_pictures;
};

} // namespace qrx
