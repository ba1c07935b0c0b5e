#include "shell/CommonDialog.h"

#include "shell/HelpViewer.h"
#include "widgets/ScreenPlacement.h"

namespace qrx {

CommonDialog::CommonDialog(QWidget* viewerParent)
    : QObject(viewerParent), m_viewerParent(viewerParent) {
    setObjectName(QStringLiteral("CommonDialog1"));
}

void CommonDialog::showHelp() {
    if (!m_viewer) {
        m_viewer = new HelpViewer(m_viewerParent);
        m_viewer->move(centredOnScreen(m_viewer->size()));
    }
    // Every command this program gives is the contents command; any other opens the
    // file at its top as well, which is where the contents stand.
    m_viewer->showContents(m_helpFile);
    m_viewer->show();
    m_viewer->raise();
    m_viewer->activateWindow();
}

} // namespace qrx
