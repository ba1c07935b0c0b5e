#pragma once

#include "shell/HelpViewer.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace qrx {

/// The main window's common dialog `CommonDialog1`, used to open the help file: set the
/// file and the help command, then show the help.
class CommonDialog : public QObject {
    Q_OBJECT
public:
    /// The help command that shows the file's contents topic.
    static constexpr int kHelpContents = 3;

    /// viewerParent: owner of the help viewer window (the main window).
    explicit CommonDialog(QWidget* viewerParent);

    void setHelpFile(const QString& path) { m_helpFile = path; }
    QString helpFile() const { return m_helpFile; }
    void setHelpCommand(int command) { m_helpCommand = command; }
    int helpCommand() const { return m_helpCommand; }

    /// Shows the help viewer (one window, reused) with the file at its contents. A file
    /// that can't be read is reported by the viewer itself.
    void showHelp();

    /// The viewer, once shown.
    HelpViewer* viewer() const { return m_viewer; }

private:
    QWidget* m_viewerParent;
    QString m_helpFile;
    int m_helpCommand = 0;
    QPointer<HelpViewer> m_viewer;
};

} // namespace qrx
