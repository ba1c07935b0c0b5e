/*
 * Paints the program's pictures in code and hands them out as pixmaps and icons. Painting is done
 * on QImage, which Qt allows outside the GUI thread, and the step to QPixmap is left to the
 * caller's thread. The start-up picture and the logo can be painted ahead by the thread of a
 * PicturesAhead, which shares a DrawnAhead with takeDrawnAhead through g_ahead. A picture that was
 * not prepared, or was already taken, is painted on the spot.
 */
#include "widgets/Pictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace qrx {

namespace {

const QColor kNavy(0, 0, 128);
const QColor kTeal(0, 128, 128);
const QColor kCyan(0, 255, 255);

QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is painted over
    // it.
    image.fill(Qt::transparent);
    return image;
}

void drawNetwork(QPainter& p, const QRectF& box, const QColor& line, const QColor& node) {
    // Three layers of nodes, every node joined to every node of the next layer.
    const std::array<int, 3> layers{3, 4, 2};
    std::vector<std::vector<QPointF>> points;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        // Puts the layers at 15, 50 and 85 percent of the box's width.
        const double x = box.left() + box.width() * (0.15 + 0.35 * static_cast<double>(l));
        std::vector<QPointF> layer;
        // Spreads n nodes evenly with a gap at both ends: three nodes lie at a quarter, a half and
        // three quarters of the height.
        for (int i = 0; i < layers[l]; ++i)
            layer.emplace_back(x, box.top() + box.height() * (i + 1) / (layers[l] + 1));
        points.push_back(layer);
    }
    // Sizes grow with the box but have a floor for icons: a box 28 wide gets lines of 1 and nodes
    // of radius 2, one 480 wide gets 3 and 16.
    p.setPen(QPen(line, std::max(1.0, box.width() / 160)));
    // Lines come before nodes so that the discs cover their ends. The last layer has no next one,
    // hence the l + 1 bound; the result is 12 + 8 = 20 lines.
    for (std::size_t l = 0; l + 1 < points.size(); ++l)
        for (const auto& a : points[l])
            for (const auto& b : points[l + 1])
                p.drawLine(a, b);
    const double r = std::max(2.0, box.width() / 30);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(node);
    for (const auto& layer : points)
        for (const auto& pt : layer)
            p.drawEllipse(pt, r, r);
}

QImage marketPicture() {
    QImage pm = blank({32, 32});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(QColor(255, 255, 224));
    p.drawRect(1, 1, 29, 29);
    drawNetwork(p, QRectF(2, 2, 28, 28), kTeal, Qt::yellow);
    return pm;
}

QImage chartPicture() {
    QImage pm = blank({32, 32});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(4, 28, 28, 28);
    p.drawLine(4, 4, 4, 28);
    p.setPen(QPen(Qt::darkGreen, 2));
    // y grows downwards, so going from 24 to 6 draws a rising curve.
    p.drawPolyline(QPolygonF({{5, 24}, {11, 18}, {16, 21}, {22, 10}, {28, 6}}));
    return pm;
}

QImage downloadPicture() {
    QImage pm = blank({32, 32});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 160, 0));
    // A shaft 8 wide on a head 20 wide, with its tip at y 24, just above the bar that starts at
    // 25.
    p.drawPolygon(QPolygonF({{12, 3}, {20, 3}, {20, 14}, {26, 14}, {16, 24}, {6, 14}, {12, 14}}));
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(4, 25, 24, 5);
    return pm;
}

QImage helpPicture() {
    QImage pm = blank({32, 32});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(QColor(255, 255, 160));
    p.drawEllipse(2, 2, 28, 28);
    QFont font(QStringLiteral("DejaVu Serif"));
    // A pixel size keeps the mark fitted to the 32-pixel icon whatever the screen's resolution.
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kNavy);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

QImage exitPicture() {
    QImage pm = blank({32, 32});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(160, 82, 45));
    p.drawRect(8, 3, 16, 26);
    p.setBrush(Qt::yellow);
    p.drawEllipse(QPointF(20, 17), 1.5, 1.5);
    p.setPen(QPen(Qt::red, 3));
    p.drawLine(3, 16, 13, 16);
    p.drawLine(3, 16, 7, 12);
    p.drawLine(3, 16, 7, 20);
    return pm;
}

QImage drawToolbarPicture(int number) {
    switch (number) {
    case 1:
        return marketPicture();
    case 2:
        return chartPicture();
    case 3:
        return downloadPicture();
    case 4:
        return helpPicture();
    case 5:
        return exitPicture();
    default:
        // An unknown number gives a transparent picture of the usual size, not a null one.
        return blank({32, 32});
    }
}

QImage drawStartUpPicture(QSize size) {
    // Raises each side to at least 8, so an empty or invalid size still gives an image that can be
    // painted on.
    QImage pm(size.expandedTo({8, 8}), QImage::Format_RGB32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, pm.height());
    sky.setColorAt(0, QColor(0, 0, 96));
    sky.setColorAt(1, QColor(0, 96, 128));
    p.fillRect(pm.rect(), sky);
    const QRectF box(pm.width() * 0.05, pm.height() * 0.08, pm.width() * 0.55, pm.height() * 0.84);
    drawNetwork(p, box, QColor(0, 200, 200, 170), Qt::yellow);
    // A price curve across the whole picture.
    QPainterPath curve;
    const int steps = 60;
    for (int i = 0; i <= steps; ++i) {
        const double x = pm.width() * i / double(steps);
        // The base line climbs from 70 to 35 percent of the height, measured from the top, with
        // two sine waves of 8 and 4 percent laid over it. The waves are fixed, so the same size
        // gives the same curve.
        const double y = pm.height() * (0.7 - 0.35 * i / steps + 0.08 * std::sin(i * 0.7) +
                                        0.04 * std::sin(i * 2.3));
        if (i == 0)
            curve.moveTo(x, y);
        else
            curve.lineTo(x, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 128, 0), std::max(2.0, pm.width() / 200.0)));
    p.drawPath(curve);
    return pm;
}

QImage drawLogoPicture(QSize size) {
    QImage pm(size.expandedTo({8, 8}), QImage::Format_RGB32);
    pm.fill(kNavy);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    // Six tenths of the height, so 50 gives 30 pixels, and not below 8 for a very low picture.
    font.setPixelSize(std::max(8, pm.height() * 6 / 10));
    font.setLetterSpacing(QFont::PercentageSpacing, 115);
    p.setFont(font);
    p.setPen(kCyan);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("QUORAX"));
    p.setPen(QPen(Qt::yellow, 2));
    p.drawLine(pm.width() / 10, pm.height() - 6, pm.width() * 9 / 10, pm.height() - 6);
    return pm;
}

// The pictures that can be drawn ahead, by kind and size, waiting to be taken once.
constexpr int kStartUp = 1;
constexpr int kLogo = 2;

// Runs both in the drawing thread and in a caller's thread, possibly at once, so the functions it
// calls must not change shared data.
QImage draw(int kind, QSize size) {
    return kind == kStartUp ? drawStartUpPicture(size) : drawLogoPicture(size);
}

/// A picture to draw ahead: its kind and size (fixed before the thread starts), and the
/// image once drawn, until it is taken.
struct AheadPicture {
    int kind = 0;
    QSize size;
    QImage image;
    // Stays true after the image is taken, so a second request returns at once with a null image
    // instead of waiting.
    bool drawn = false;
};

} // namespace

// The guard covers image and drawn of both pictures. Kind and size are read without it, which
// works because they are set before the state is shared and don't change afterwards.
struct DrawnAhead {
    std::mutex guard;
    std::condition_variable drawn;
    std::array<AheadPicture, 2> pictures;
};

namespace {

// Protects the pointer alone and is not held while waiting for a picture.
std::mutex g_aheadGuard;
std::shared_ptr<DrawnAhead> g_ahead; // while a PicturesAhead lives

/// The picture drawn ahead of this kind and size, waiting for it while it is drawn; a
/// null image when none was asked for ahead, or it was taken already.
QImage takeDrawnAhead(int kind, QSize size) {
    std::shared_ptr<DrawnAhead> ahead;
    {
        const std::lock_guard<std::mutex> lock(g_aheadGuard);
        // The copy keeps the state alive for this call even if the PicturesAhead goes in the
        // meantime.
        ahead = g_ahead;
    }
    if (!ahead)
        return {};
    // The size must match exactly: after preparing 640 by 480, a request for 641 by 480 finds
    // nothing and is painted afresh.
    const auto found =
        std::find_if(ahead->pictures.begin(), ahead->pictures.end(),
                     [&](const AheadPicture& p) { return p.kind == kind && p.size == size; });
    if (found == ahead->pictures.end())
        return {};
    std::unique_lock<std::mutex> lock(ahead->guard);
    // The condition covers a picture finished before this call, a wake-up for the other picture,
    // and one without cause.
    ahead->drawn.wait(lock, [&] { return found->drawn; });
    return std::exchange(found->image, QImage());
}

QPixmap picture(int kind, QSize size) {
    QImage image = takeDrawnAhead(kind, size);
    if (image.isNull())
        image = draw(kind, size);
    // Converted here and not in the drawing thread, because Qt ties QPixmap to the GUI thread.
    return QPixmap::fromImage(std::move(image));
}

} // namespace

namespace pictures {

QPixmap toolbarPicture(int number) {
    return QPixmap::fromImage(drawToolbarPicture(number));
}

QPixmap startUpPicture(QSize size) {
    return picture(kStartUp, size);
}

QPixmap logoPicture(QSize size) {
    return picture(kLogo, size);
}

QIcon applicationIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(marketPicture()));
    return icon;
}

} // namespace pictures

PicturesAhead::PicturesAhead(QSize startUpSize, QSize logoSize)
    : m_state(std::make_shared<DrawnAhead>()) {
    // The thread captures this shared pointer and not the object itself, so it does not depend on
    // the object's address.
    const std::shared_ptr<DrawnAhead> state = m_state;
    state->pictures[0].kind = kStartUp;
    state->pictures[0].size = startUpSize;
    state->pictures[1].kind = kLogo;
    state->pictures[1].size = logoSize;
    {
        const std::lock_guard<std::mutex> lock(g_aheadGuard);
        // Published once kinds and sizes are set and before the thread starts, so a request made
        // right after construction waits for the picture instead of painting it twice. There is
        // one slot: a second PicturesAhead alive at the same time would replace the first.
        g_ahead = state;
    }
    m_thread = std::thread([state] {
        for (AheadPicture& picture : state->pictures) {
            // Painted without the lock, so that the finished start-up picture can be taken while
            // the logo is still being painted.
            QImage image = draw(picture.kind, picture.size);
            const std::lock_guard<std::mutex> lock(state->guard);
            picture.image = std::move(image);
            picture.drawn = true;
            state->drawn.notify_all();
        }
    });
}

PicturesAhead::~PicturesAhead() {
    // Waits until both pictures are painted, even if nobody took them; a joinable std::thread that
    // is destroyed ends the program.
    m_thread.join();
    const std::lock_guard<std::mutex> lock(g_aheadGuard);
    g_ahead.reset();
}

ImageList::ImageList(QObject* parent) : QObject(parent) {}

QIcon ImageList::icon(int number) const {
    // Numbers start at 1, so picture 1 is at index 0; zero, negative and too large numbers give a
    // null icon.
    if (number < 1 || number > count())
        return {};
    return QIcon(m_pictures[static_cast<std::size_t>(number - 1)]);
}

} // namespace qrx
