/*
 * Shows a local HTML help file in a text browser that fills its own top-level window. showContents
 * first checks that the path is a file that can be opened, then loads it and scrolls to its
 * contents anchor. When a check fails, showFailure puts the reason into the same browser, so the
 * window can be shown either way.
 */
#include "shell/HelpViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qrx {

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("QUORAX Help"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    m_browser->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(720, 560);
}

bool HelpViewer::showContents(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        showFailure(path, QStringLiteral("the file does not exist."));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        showFailure(path, file.errorString() + QLatin1Char('.'));
        return false;
    }
    file.close();
    // QTextBrowser doesn't load an address again that is already its source. Emptying the source
    // first makes a second call with the same path read the file anew.
    m_browser->setSource(QUrl(), QTextDocument::UnknownResource);
    m_browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    m_browser->scrollToAnchor(QStringLiteral("contents"));
    return true;
}

void HelpViewer::showFailure(const QString& path, const QString& reason) {
    m_browser->setSource(QUrl(), QTextDocument::UnknownResource);
    // Both texts go in through one arg call, so a "%2" inside the path is left alone. Escaping
    // keeps "<" and "&" in them from being read as markup.
    m_browser->setHtml(QStringLiteral("<h2>QUORAX Help is not available</h2>"
                                      "<p>The help file <b>%1</b> can't be opened: %2</p>"
                                      "<p>Install QUORAX again to restore it.</p>")
                           .arg(path.toHtmlEscaped(), reason.toHtmlEscaped()));
}

} // namespace qrx
