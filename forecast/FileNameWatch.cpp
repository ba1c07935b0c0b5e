#include "forecast/FileNameWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrx {

namespace {

/// What in a folder may replace, remove or rewrite a file of it: written and closed, made
/// (a symbolic link is only made), renamed in or out, deleted, its attributes or times set
/// (`touch -r` after a copy); and the folder itself going. The same for a parent waiting
/// for a missing folder, so that one watch serves both where they meet.
constexpr uint32_t kNameEvents = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM |
                                 IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
/// The kernel's watch of a folder has ended or no longer stands for its path.
constexpr uint32_t kWatchEnded = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool identityOf(const QString& folder, dev_t& device, ino_t& inode) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

} // namespace

FileNameWatch::FileNameWatch(QObject* parent) : QObject(parent) {}

FileNameWatch::~FileNameWatch() {
    if (m_inotify >= 0)
        ::close(m_inotify);
}

bool FileNameWatch::watch(const std::vector<WatchedName>& names) {
    m_names = names;
    if (m_inotify < 0) {
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0) {
            m_failure =
                QStringLiteral("the system refuses to watch files: %1").arg(errorText(errno));
            return false;
        }
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FileNameWatch::takeNotices);
    }
    establish();
    return m_failure.isEmpty();
}

void FileNameWatch::establish() {
    std::vector<Watch> watches;
    QString failure;
    for (std::size_t index = 0; index < m_names.size(); ++index) {
        QString folder = QDir::cleanPath(m_names[index].folder);
        QString nextEntry;
        for (;;) {
            const int descriptor =
                ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), kNameEvents);
            if (descriptor >= 0) {
                Watch watch{descriptor, folder, 0, 0, index, nextEntry};
                identityOf(folder, watch.device, watch.inode);
                watches.push_back(watch);
                break;
            }
            const int error = errno;
            const QString parent = QFileInfo(folder).path();
            if ((error == ENOENT || error == ENOTDIR) && parent != folder) {
                nextEntry = QFileInfo(folder).fileName();
                folder = parent;
                continue;
            }
            failure = QStringLiteral("the system refuses to watch \"%1\": %2")
                          .arg(folder, errorText(error));
            break;
        }
    }
    // One kernel watch serves every name in its folder: only those no name needs go.
    for (const Watch& old : m_watches)
        if (std::none_of(watches.begin(), watches.end(),
                         [&](const Watch& kept) { return kept.descriptor == old.descriptor; }))
            ::inotify_rm_watch(m_inotify, old.descriptor);
    m_watches = std::move(watches);
    m_failure = failure;
}

bool FileNameWatch::concerns(const Watch& watch, const QString& entry) const {
    if (!watch.nextEntry.isEmpty())
        return entry == watch.nextEntry;
    const WatchedName& name = m_names[watch.name];
    return entry.compare(name.name, name.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

void FileNameWatch::takeNotices() {
    alignas(inotify_event) char buffer[16384];
    bool changedName = false;
    bool watchAgain = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Notices were lost: anything may have happened anywhere.
                changedName = watchAgain = true;
                continue;
            }
            const QString entry = event->len ? QFile::decodeName(event->name) : QString();
            // A watch removed before lives on here no more, and its notices count for nothing.
            for (const Watch& watch : m_watches) {
                if (watch.descriptor != event->wd)
                    continue;
                if (event->mask & kWatchEnded) {
                    changedName = watchAgain = true;
                } else if (concerns(watch, entry)) {
                    changedName = true;
                    // The missing folder, or one on the way to it, is there again.
                    watchAgain = watchAgain || !watch.nextEntry.isEmpty();
                }
            }
        }
    }
    if (watchAgain)
        establish();
    if (changedName)
        emit changed();
}

void FileNameWatch::check() {
    if (m_inotify < 0) {
        // The system may allow it now (another program gave its watches back).
        if (watch(m_names))
            emit changed();
        return;
    }
    bool moved = false;
    for (const Watch& watch : m_watches) {
        dev_t device = 0;
        ino_t inode = 0;
        if (!identityOf(watch.folder, device, inode) || device != watch.device ||
            inode != watch.inode)
            moved = true;
        else if (!watch.nextEntry.isEmpty() &&
                 QFileInfo::exists(watch.folder + QLatin1Char('/') + watch.nextEntry))
            moved = true;
    }
    if (moved || !m_failure.isEmpty())
        establish();
    if (moved)
        emit changed();
}

} // namespace qrx
