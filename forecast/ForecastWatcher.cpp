#include "forecast/ForecastWatcher.h"

#include "core/DbError.h"
#include "forecast/AnyCasePath.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"

#include <QFileInfo>
#include <cstdio>
#include <utility>

namespace qrx {

namespace {

/// How long the notices of one replacement (a copy's close, a rename, a change of its
/// times after it) are gathered before the file is looked at.
constexpr int kSettleMs = 50;
/// Symbolic links followed from the file to its target, at most (the kernel's own limit
/// on a path is 40; a chain of more than a few is no download's).
constexpr int kLinksFollowed = 8;

bool isForecastFileName(const QString& name) {
    return name.compare(QLatin1String(kForecastFileName), Qt::CaseInsensitive) == 0;
}

ForecastReading readWhole(const QString& path, std::stop_token stop) {
    ForecastReading reading;
    reading.path = path;
    try {
        auto session = ForecastSession::openWhole(path, std::move(stop));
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
    m_look.setInterval(kLookEveryMs);
    connect(&m_look, &QTimer::timeout, this, &ForecastWatcher::lookAgain);
    connect(&m_names, &FileNameWatch::changed, this, &ForecastWatcher::noticed);
}

ForecastWatcher::~ForecastWatcher() {
    // Here, while this object can still take what the reading posts to it.
    if (m_reading.joinable()) {
        m_reading.request_stop();
        m_reading.join();
    }
}

bool ForecastWatcher::watch(const QString& path, const FileVersion& inUse,
                            std::optional<std::size_t> inUseHash) {
    m_path = path;
    m_seen = inUse;
    m_toldHash = inUseHash;
    const bool watched = m_names.watch(namesToWatch(path));
    if (!watched)
        std::fprintf(stderr, "quorax: no watch on %s: %s\n", qPrintable(path),
                     qPrintable(m_names.failure()));
    m_look.start();
    // Replaced between its reading and now: read the newer one.
    if (fileToRead() != path || fileVersionAt(path) != inUse)
        m_settle.start();
    return watched;
}

std::vector<WatchedName> ForecastWatcher::namesToWatch(const QString& path) {
    const QFileInfo file(path);
    std::vector<WatchedName> names{
        {file.absolutePath(), file.fileName(), isForecastFileName(file.fileName())}};
    // A download written over a link's target changes nothing in the link's folder.
    QString hop = file.absoluteFilePath();
    for (int links = 0; links < kLinksFollowed; ++links) {
        const QFileInfo link(hop);
        if (!link.isSymLink())
            break;
        hop = link.symLinkTarget();
        const QFileInfo target(hop);
        names.push_back({target.absolutePath(), target.fileName(), false});
    }
    return names;
}

QString ForecastWatcher::fileToRead() const {
    const QFileInfo file(m_path);
    if (!isForecastFileName(file.fileName()))
        return m_path;
    return pathInAnyCase(file.absolutePath() + QLatin1Char('/') + QLatin1String(kForecastFileName))
        .value_or(m_path);
}

void ForecastWatcher::noticed() {
    if (m_reading.joinable()) {
        // What is being read may be replaced already: the newer file is read after it.
        m_noticeWhileReading = true;
        m_reading.request_stop();
        return;
    }
    m_settle.start(); // again from the start: the last notice counts
}

void ForecastWatcher::lookAgain() {
    m_names.check();
    if (m_reading.joinable() || m_settle.isActive())
        return;
    // Two looks at names, not a listing of the folder: the file in use, and the exact name
    // that would take its place. The folder is listed only when the file in use is gone.
    const FileVersion now = fileVersionAt(m_path);
    const QFileInfo file(m_path);
    const bool exactArrived =
        isForecastFileName(file.fileName()) &&
        file.fileName() != QLatin1String(kForecastFileName) &&
        fileVersionAt(file.absolutePath() + QLatin1Char('/') + QLatin1String(kForecastFileName))
                .size >= 0;
    if (now != m_seen || now.size < 0 || exactArrived)
        settled();
}

void ForecastWatcher::settled() {
    if (m_reading.joinable()) {
        m_noticeWhileReading = true;
        return;
    }
    const QString path = fileToRead();
    const FileVersion version = fileVersionAt(path);
    if (path == m_path && version == m_seen)
        return;
    if (version.size < 0) {
        m_seen = version;
        m_toldHash.reset();
        ForecastReading gone;
        gone.path = path;
        gone.vanished = true;
        gone.failure = QStringLiteral("The forecast file \"%1\" is gone.").arg(path);
        emit forecastRead(gone);
        return;
    }
    startReading(path, version);
}

void ForecastWatcher::startReading(const QString& path, const FileVersion& version) {
    m_noticeWhileReading = false;
    m_reading = std::jthread([this, path, version](std::stop_token stop) {
        ForecastReading reading = readWhole(path, stop);
        // A reading already superseded is thrown away: its figures would be too.
        if (reading.session && m_prepare && !stop.stop_requested())
            m_prepare(reading, stop);
        QMetaObject::invokeMethod(
            this,
            [this, reading = std::move(reading), version] { finishReading(reading, version); },
            Qt::QueuedConnection);
    });
}

void ForecastWatcher::finishReading(const ForecastReading& reading, const FileVersion& lookedAt) {
    const bool stopped = m_reading.get_stop_token().stop_requested();
    m_reading.join();
    m_reading = {};
    if (stopped) {
        // Superseded: what it read, or failed to, says nothing of the file there now.
        m_settle.start();
        return;
    }
    const QString previousPath = std::exchange(m_path, reading.path);
    if (reading.session) {
        // The version read may be newer than the one seen before the reading: the copy
        // waits for the file to stop changing.
        const Database& database = *reading.session->database();
        m_seen = database.fileVersion();
        const std::optional<std::size_t> hash = database.contentHash();
        const bool sameBytes = hash && hash == m_toldHash && reading.path == previousPath;
        m_toldHash = hash;
        if (!sameBytes)
            emit forecastRead(reading);
    } else {
        m_seen = lookedAt;
        m_toldHash.reset();
        emit forecastRead(reading);
    }
    // The file may be another one now, or a link to another target.
    m_names.watch(namesToWatch(m_path));
    if (m_noticeWhileReading)
        m_settle.start();
}

} // namespace qrx
