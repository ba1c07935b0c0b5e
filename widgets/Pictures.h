#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <memory>
#include <thread>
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

struct DrawnAhead;

/// Draws the start-up window's large picture and logo, at the sizes in device pixels at
/// which that window will ask for them, in a thread of its own while the windows are made.
/// While it lives, startUpPicture and logoPicture take a picture drawn ahead at the size
/// asked for, waiting for it if it is still being drawn, and draw any other themselves;
/// the pictures are the same either way. Each picture drawn ahead is taken once. Make it
/// after the application object, and end it before.
class PicturesAhead {
public:
    PicturesAhead(QSize startUpSize, QSize logoSize);
    ~PicturesAhead();
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

private:
    std::shared_ptr<DrawnAhead> m_state;
    std::thread m_thread;
};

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
