#pragma once

#include <QObject>
#include <QString>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

namespace qrx {

/// A file watched by its name in its folder.
struct WatchedName {
    QString folder; ///< absolute
    QString name;
    bool anyCase = false; ///< names that differ from `name` in case only count too

    bool operator==(const WatchedName&) const = default;
};

/// Tells of what may have changed the files of the given names in their folders, whatever
/// becomes of the folders: the kernel tells of each entry of the name written and closed,
/// made, renamed in or out, deleted or given new attributes (inotify on the folder, so that
/// a file renamed into place is seen as well as one written in place). A folder that goes
/// (removed, moved away, or replaced) is watched again at its path at once; while it is
/// missing, its nearest existing parent is watched for it to come back. check() looks at
/// each watched folder's identity, for what the kernel does not tell (a folder above moved).
class FileNameWatch : public QObject {
    Q_OBJECT
public:
    explicit FileNameWatch(QObject* parent = nullptr);
    ~FileNameWatch() override;

    /// Watches these names from now on (the ones watched already stay as they are). False
    /// when the kernel can't tell of changes to all of them; failure() then says why.
    bool watch(const std::vector<WatchedName>& names);
    /// Why the last watch() or check() could not watch every name; empty when it could.
    QString failure() const { return m_failure; }
    /// Watches again where a watched folder is no longer the one its path names, or a
    /// missing one is back; emits changed() then.
    void check();

signals:
    /// Something happened that may have changed a watched file.
    void changed();

private:
    /// One kernel watch: on the folder of a name, or on the nearest existing parent of a
    /// missing folder, waiting for `nextEntry` to appear in it.
    struct Watch {
        int descriptor = -1;
        QString folder;
        dev_t device = 0;
        ino_t inode = 0;
        std::size_t name = 0; ///< index into m_names
        QString nextEntry;    ///< empty for the folder of the name itself
    };

    void takeNotices();
    void establish();
    bool concerns(const Watch& watch, const QString& entry) const;

    std::vector<WatchedName> m_names;
    std::vector<Watch> m_watches;
    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    QString m_failure;
};

} // namespace qrx
