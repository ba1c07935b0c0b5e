#pragma once

#include "shell/AboutBox.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;

namespace qrx {

class CommonDialog;
class ForecastNews;
class ForecastUpdates;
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
    /// The newer forecast files picked up while the program runs (the views follow a switch
    /// as ForecastFollower; its signals tell the outcome of each file to whoever watches).
    ForecastUpdates& forecastUpdates() const { return *m_forecastUpdates; }
    /// What the user is told of each new file: the signals' changes and the data's age.
    ForecastNews& forecastNews() const { return *m_forecastNews; }
    /// Brings the window forward, out of the taskbar if it was minimised.
    void bringForward();

    /// A message on the forecast file in the status bar, which shows from the first one on:
    /// wrapped onto at most four lines, the whole message its tooltip and accessible name.
    void showForecastMessage(const QString& message);
    /// The status bar's message, empty before the first.
    QString forecastMessage() const;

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
    ForecastUpdates* m_forecastUpdates;
    ForecastNews* m_forecastNews;
    QLabel* m_forecastMessage = nullptr;
    QPointer<AboutBox> m_about;
};

} // namespace qrx
