#pragma once

#include <QWidget>

class QTextBrowser;

namespace qrx {

/// The program's own help viewer: a window that shows the help file (an HTML document)
/// at its contents. When the file is missing or unreadable it says so in its own text;
/// nothing else changes.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    /// Loads the file and shows its contents topic; returns false when it couldn't be
    /// read (the viewer then shows why).
    bool showContents(const QString& path);

    QTextBrowser* browser() const { return m_browser; }

private:
    void showFailure(const QString& path, const QString& reason);

    QTextBrowser* m_browser;
};

} // namespace qrx
