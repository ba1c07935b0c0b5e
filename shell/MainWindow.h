#pragma once

#include "shell/AboutBox.h"

#include <QMainWindow>
#include <QPointer>

class QMdiArea;

namespace qrx {

class CommonDialog;
class ImageList;
class MainToolbar;
class Navigator;

/// The main window `MAIN`: a frame for one child window at a time, with the menu bar
/// and the toolbar `Toolbar1` along its bottom edge. Each menu and menu item has an access
/// key; F10 opens the first menu.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    /// The window's load: the whole start-up. executableFolder is the folder of the
    /// program's executable. Returns false when the program has ended (which it does at
    /// once, so false is only seen where a test has replaced the ending).
    bool load(const QString& executableFolder);

    Navigator& navigator() const { return *m_navigator; }
    MainToolbar* toolbar() const { return m_toolbar; }
    QMdiArea* childArea() const { return m_area; }
    CommonDialog* commonDialog() const { return m_commonDialog; }

    /// The `About` item: shows the one about box, modeless; brings it to the front when open.
    void showAbout();
    AboutBox* aboutBox() const { return m_about; }

    /// No menu of toolbars: the main toolbar can't be hidden.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void sizeToScreen();

    QMdiArea* m_area;
    ImageList* m_images;
    MainToolbar* m_toolbar;
    CommonDialog* m_commonDialog;
    Navigator* m_navigator;
    QPointer<AboutBox> m_about;
};

} // namespace qrx
