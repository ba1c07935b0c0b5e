#include "forecast/ForecastWatcher.h"

#include "core/DbError.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace qrx {

namespace {

/// How long the notices of one replacement (a copy's close, a rename, a change of its
/// times after it) are gathered before the file is looked at.
constexpr int kSettleMs = 50;

/// What in the folder may replace or remove the file: written and closed, renamed in or
/// out, deleted; and the folder itself going.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

ForecastReading readWhole(const QString& path) {
    ForecastReading reading;
    reading.path = path;
    try {
        auto session = ForecastSession::openWhole(path);
        reading.versionNumber = session->readVersionNumber();
        reading.newestDate = newestForecastDate(*session->database());
        reading.session = std::move(session);
    } catch (const std::exception& error) {
        reading.failure = QString::fromStdString(error.what());
    } catch (...) {
        reading.failure = QStringLiteral("The forecast file \"%1\" could not be read.").arg(path);
    }
    return reading;
}

} // namespace

ForecastWatcher::ForecastWatcher(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ForecastWatcher::settled);
}

ForecastWatcher::~ForecastWatcher() {
    if (m_reading.valid())
        m_reading.wait();
    if (m_inotify >= 0)
        ::close(m_inotify);
}

bool ForecastWatcher::watch(const QString& path, const FileVersion& inUse) {
    m_path = path;
    m_folder = QFileInfo(path).absolutePath();
    m_seen = inUse;
    if (m_inotify < 0) {
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0) {
            std::fprintf(stderr, "quorax: no watch on %s: %s\n", qPrintable(m_folder),
                         std::strerror(errno));
            return false;
        }
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ForecastWatcher::takeNotices);
    }
    if (::inotify_add_watch(m_inotify, QFile::encodeName(m_folder).constData(), kFolderEvents) <
        0) {
        std::fprintf(stderr, "quorax: no watch on %s: %s\n", qPrintable(m_folder),
                     std::strerror(errno));
        return false;
    }
    // Replaced between its reading and now: read the newer one.
    if (fileVersionAt(path) != inUse)
        m_settle.start();
    return true;
}

void ForecastWatcher::takeNotices() {
    alignas(inotify_event) char buffer[16384];
    const QString name = QFileInfo(m_path).fileName();
    bool concernsFile = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) {
                concernsFile = true;
                continue;
            }
            const QString entry = event->len ? QFile::decodeName(event->name) : QString();
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                concernsFile = true;
        }
    }
    if (!concernsFile)
        return;
    if (m_reading.valid())
        m_noticeWhileReading = true;
    else
        m_settle.start(); // again from the start: the last notice counts
}

QString ForecastWatcher::fileToRead() const {
    if (QFileInfo::exists(m_path))
        return m_path;
    const QString name = QFileInfo(m_path).fileName();
    if (name.compare(QLatin1String(kForecastFileName), Qt::CaseInsensitive) == 0)
        if (const auto other = forecastFileIn(m_folder + QLatin1Char('/')))
            return *other;
    return m_path;
}

void ForecastWatcher::settled() {
    if (m_reading.valid()) {
        m_noticeWhileReading = true;
        return;
    }
    const QString path = fileToRead();
    const FileVersion version = fileVersionAt(path);
    if (version == m_seen)
        return;
    m_seen = version;
    if (version.size < 0) {
        ForecastReading gone;
        gone.path = path;
        gone.vanished = true;
        gone.failure = QStringLiteral("The forecast file \"%1\" is gone.").arg(path);
        emit forecastRead(gone);
        return;
    }
    startReading(path);
}

void ForecastWatcher::startReading(const QString& path) {
    m_noticeWhileReading = false;
    m_reading = std::async(std::launch::async, [this, path] {
        ForecastReading reading = readWhole(path);
        if (reading.session && m_prepare)
            m_prepare(reading);
        QMetaObject::invokeMethod(
            this, [this, reading = std::move(reading)] { finishReading(reading); },
            Qt::QueuedConnection);
    });
}

void ForecastWatcher::finishReading(const ForecastReading& reading) {
    m_reading.wait();
    m_reading = {};
    m_path = reading.path;
    // The version read may be newer than the one seen before the reading: the copy waits
    // for the file to stop changing.
    if (reading.session)
        m_seen = reading.session->database()->fileVersion();
    emit forecastRead(reading);
    if (m_noticeWhileReading)
        m_settle.start();
}

} // namespace qrx
