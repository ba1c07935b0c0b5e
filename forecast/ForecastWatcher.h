#pragma once

#include "core/Value.h"
#include "forecast/FileImage.h"
#include "forecast/FileNameWatch.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace qrx {

class ForecastSession;

/// What the reading of a forecast file that replaced the one in use found, for the
/// program to judge as the start-up judges its file.
struct ForecastReading {
    QString path;
    /// The file read whole; null when it could not be read (then `failure` says why).
    std::shared_ptr<ForecastSession> session;
    Value versionNumber;             ///< `VerNo` of the version table's first row
    std::optional<QDate> newestDate; ///< the newest forecast date, when there is one
    QString failure;                 ///< why the file can't be used, naming it
    bool vanished = false;           ///< the file is gone
};

/// Watches the forecast file in use for a replacement, and reads the replacement whole in
/// the background once it has been written.
///
/// The kernel tells of what is done to the file's name in its folder (FileNameWatch: a
/// file written in place, renamed into place, made, deleted, its times set), and of the
/// same in the folder of a symbolic link's target where the file is a link; the watch
/// follows the folder when it is removed, made again or moved. Beside that, the file's
/// version is looked at every few seconds (kLookEveryMs), for what the kernel does not tell
/// (a file written on another computer of a network or FUSE file system, a watch that could
/// not be set up, a folder above moved). Nothing is locked or leased, so no writer waits.
/// A short delay lets a burst of notices settle, and the reading itself copies the bytes
/// only once they have stopped changing (FileImage). Where the file is `QRX.ntw` in any
/// case, the file read is the one the start-up would take now (pathInAnyCase: the exact
/// name first). The file is read by the sandboxed reading process in a thread of its own,
/// and forecastRead is emitted on the thread of this object. A notice while a reading runs
/// stops that reading, and the file is read again after it. A file whose version
/// (FileVersion) is the one read last is not read again, and one read with the same bytes
/// as the last one told of (a new change time alone: its permissions set, renamed away and
/// back) is not told of.
class ForecastWatcher : public QObject {
    Q_OBJECT
public:
    /// How often the file's version is looked at beside the kernel's notices.
    static constexpr int kLookEveryMs = 2000;

    explicit ForecastWatcher(QObject* parent = nullptr);
    /// Asks a reading under way to stop and waits for it to end, which its copy and its
    /// reading process do at once (FileImage::hold, IsolatedReader.h), and its preparation
    /// soon after (it is given the stop); the checks of a file already read (its version,
    /// its newest date) run to their end.
    ~ForecastWatcher() override;

    /// Watches `path`, whose bytes in use are those of `inUse` (with their content hash,
    /// when known); a file there of another version already is read at once. False, with
    /// the reason on standard error and in failure(), when the kernel can't tell of changes
    /// to it: the file is then looked at every few seconds only.
    bool watch(const QString& path, const FileVersion& inUse,
               std::optional<std::size_t> inUseHash = {});
    /// Why the kernel can't tell of changes to the file; empty when it can.
    QString failure() const { return m_names.failure(); }
    QString path() const { return m_path; }
    bool readingUnderWay() const { return m_reading.joinable(); }
    /// The look that runs every kLookEveryMs: the watch checked, the file's version
    /// compared with the one read last.
    void lookAgain();
    /// Work on a file read whole, run in the reading's thread before forecastRead is
    /// emitted, while no other thread can use its session (the figures worked out once
    /// per file). It is given the reading's stop, requested when the reading is superseded
    /// or this watcher goes, and is to give up soon after.
    using Preparation = std::function<void(const ForecastReading& reading, std::stop_token stop)>;
    void setPreparation(Preparation prepare) { m_prepare = std::move(prepare); }

signals:
    void forecastRead(const qrx::ForecastReading& reading);

private:
    void noticed();
    void settled();
    void startReading(const QString& path, const FileVersion& version);
    void finishReading(const ForecastReading& reading, const FileVersion& lookedAt);
    /// The file to read: the one watched; where that is `QRX.ntw` in any case, the one
    /// pathInAnyCase finds in its folder now, when there is one.
    QString fileToRead() const;
    /// The file's name in its folder, and each symbolic link's target on the way.
    static std::vector<WatchedName> namesToWatch(const QString& path);

    QString m_path;
    FileVersion m_seen;                    ///< the version read (or found gone) last
    std::optional<std::size_t> m_toldHash; ///< of the bytes of the last file told of
    FileNameWatch m_names;
    QTimer m_settle;
    QTimer m_look;
    bool m_noticeWhileReading = false;
    Preparation m_prepare;
    std::jthread m_reading; ///< last: ends before anything it reports to
};

} // namespace qrx
