#include "forecast/ReadingPlace.h"

#include "core/DbError.h"
#include "forecast/IsolatedReader.h"
#include "forecast/JetReader.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <utility>

namespace qrx {

namespace {

std::atomic<JetReadMode> g_mode{JetReadMode::ChildProcess};
std::atomic<int> g_timeLimitMs{0};

} // namespace

void setJetReadMode(JetReadMode mode) {
    g_mode = mode;
}

JetReadMode jetReadMode() {
    return g_mode;
}

int readTimeLimitMs(qint64 fileSize) {
    if (const int given = g_timeLimitMs; given > 0)
        return given;
    constexpr qint64 baseMs = 20000;
    constexpr qint64 msPerMegabyte = 250;
    const qint64 ms = baseMs + std::max<qint64>(fileSize, 0) / (1024 * 1024) * msPerMegabyte;
    return int(std::min<qint64>(ms, 600000));
}

void setReadTimeLimitMs(int ms) {
    g_timeLimitMs = std::max(ms, 0);
}

JetSnapshot readJetSnapshot(const QString& path, const QStringList& tables) {
    SnapshotBuilder builder(path);
    readJetFile(path, builder, tables);
    return builder.take();
}

void readJetFile(const QString& path, SnapshotSink& sink, const QStringList& tables) {
    QFile file(path);
    openJetFile(file);
    ReadRequest request;
    request.tables = tables;
    if (jetReadMode() == JetReadMode::InProcess) {
        readJetBytes(path, readOpenedJetFile(file), request, sink);
        return;
    }
    // libmdb trusts the file; a fault it makes on a damaged one must end the reading
    // process, not us. It reads the open file as its standard input.
    readInReaderProcess(file.handle(), file.size(), path, request, readTimeLimitMs(file.size()),
                        sink);
}

void readJetImage(const FileImage& image, const ReadRequest& request, SnapshotSink& sink,
                  std::stop_token stop) {
    if (jetReadMode() == JetReadMode::InProcess)
        readJetBytes(image.path(), image.bytes(), request, sink);
    else
        readInReaderProcess(image.descriptor(), image.size(), image.path(), request,
                            readTimeLimitMs(image.size()), sink, std::move(stop));
}

StartedRead::StartedRead(std::shared_ptr<const FileImage> image, ReadRequest request)
    : m_image(std::move(image)), m_request(std::move(request)) {
    if (jetReadMode() == JetReadMode::InProcess)
        return; // read in finish(), where faults are to be seen
    try {
        m_run = ReaderRun::start(m_image->descriptor(), m_image->size(), m_image->path(), m_request,
                                 readTimeLimitMs(m_image->size()));
    } catch (...) {
        m_startFailure = std::current_exception();
    }
}

StartedRead::~StartedRead() = default;

void StartedRead::finish(SnapshotSink& sink) {
    if (std::exchange(m_finished, true))
        throw DbError(
            QStringLiteral("The database file \"%1\" was read already.").arg(m_image->path()));
    if (m_startFailure)
        std::rethrow_exception(m_startFailure);
    if (m_run) {
        const std::unique_ptr<ReaderRun> run = std::move(m_run);
        run->receive(sink);
    } else {
        readJetBytes(m_image->path(), m_image->bytes(), m_request, sink);
    }
}

} // namespace qrx
