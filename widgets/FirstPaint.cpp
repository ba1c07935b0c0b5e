#include "widgets/FirstPaint.h"

#include <QBackingStore>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace qrx {

namespace {

/// Maps the pages of a memory range writable, without writing to them. Kernels before
/// 5.14 do not know the request and leave the pages to be mapped when first painted.
void mapPages(const uchar* begin, qsizetype bytes) {
    const auto page = static_cast<quintptr>(::sysconf(_SC_PAGESIZE));
    const quintptr first = reinterpret_cast<quintptr>(begin) & ~(page - 1);
    const quintptr end = reinterpret_cast<quintptr>(begin) + static_cast<quintptr>(bytes);
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

/// Owns the mapping thread; waits for it when the window goes, so that the memory is
/// never unmapped under it.
class PageMapping : public QObject {
public:
    PageMapping(QObject* window, const uchar* begin, qsizetype bytes)
        : QObject(window), m_thread(mapPages, begin, bytes) {}
    ~PageMapping() override { m_thread.join(); }

private:
    std::thread m_thread;
};

} // namespace

void prepareFirstPaint(QWidget* window) {
    window->winId(); // the native window, and with it the backing store
    QBackingStore* store = window->backingStore();
    if (!store)
        return;
    store->resize(window->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    if (image->isNull())
        return;
    new PageMapping(window, image->constBits(), image->sizeInBytes());
}

} // namespace qrx
