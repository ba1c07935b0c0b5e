#pragma once

#include "core/Value.h"
#include "forecast/FileImage.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QSocketNotifier;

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
/// The kernel tells of each file closed after writing, renamed into or out of the file's
/// folder, or deleted there (inotify on the folder, so that a file renamed into place is
/// seen as well as one written in place); nothing is locked or leased, so no writer waits.
/// A short delay lets a burst of such notices settle, and the reading itself copies the
/// bytes only once they have stopped changing (FileImage). The file is then read by the
/// sandboxed reading process in a thread of its own, and forecastRead is emitted on the
/// thread of this object. A notice while a reading runs brings one more reading after it.
/// A file whose version (FileVersion) is the one read last is not read again.
class ForecastWatcher : public QObject {
    Q_OBJECT
public:
    explicit ForecastWatcher(QObject* parent = nullptr);
    /// Waits for a reading under way.
    ~ForecastWatcher() override;

    /// Watches `path`, whose bytes in use are those of `inUse`; a file there of another
    /// version already is read at once. False, with the reason on standard error, when
    /// the folder can't be watched.
    bool watch(const QString& path, const FileVersion& inUse);
    QString path() const { return m_path; }
    bool readingUnderWay() const { return m_reading.valid(); }
    /// Work on a file read whole, run in the reading's thread before forecastRead is
    /// emitted, while no other thread can use its session (the figures worked out once
    /// per file).
    void setPreparation(std::function<void(const ForecastReading& reading)> prepare) {
        m_prepare = std::move(prepare);
    }

signals:
    void forecastRead(const qrx::ForecastReading& reading);

private:
    void takeNotices();
    void settled();
    void startReading(const QString& path);
    void finishReading(const ForecastReading& reading);
    /// The file of the folder to read: the one watched, or when it is gone and it was
    /// `QRX.ntw`, another that differs from it in case only.
    QString fileToRead() const;

    QString m_path;
    QString m_folder;
    FileVersion m_seen; ///< the version read (or found gone) last
    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_settle;
    std::future<void> m_reading;
    bool m_noticeWhileReading = false;
    std::function<void(const ForecastReading&)> m_prepare;
};

} // namespace qrx
