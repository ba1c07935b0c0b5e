#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;

/// Closes the modal windows that the code under test opens and waits on, and records what
/// they showed. It polls QApplication::activeModalWidget() from a timer, which keeps
/// running inside the modal window's own event loop.
class ModalCloser : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString objectName;
        QString title;
        QStringList labelTexts;              ///< every label's text, in creation order
        QMap<QString, QString> labelsByName; ///< label object name -> text
    };

    /// inspect, when given, runs on each modal window before it is closed, so a test can
    /// check the state of the program at that moment.
    explicit ModalCloser(std::function<void(QWidget*)> inspect = {}, QObject* parent = nullptr);
    ~ModalCloser() override;

    const std::vector<Seen>& seen() const { return m_seen; }
    QStringList seenNames() const;

private:
    void poll();

    std::function<void(QWidget*)> m_inspect;
    QTimer m_timer;
    std::vector<Seen> m_seen;
    QPointer<QWidget> m_last;
};
