#pragma once

#include <QWidget>

namespace qrx {

/// The download instructions window `DownLoad`, a child of the main window: four steps to
/// fetch a new forecast file, and the button `Command1` "OK".
class DownLoadWindow : public QWidget {
    Q_OBJECT
public:
    explicit DownLoadWindow(QWidget* parent = nullptr);

    /// The load steps, run once the window is in its sub-window: the download placement
    /// inside the main window and the normal mouse pointer.
    void load();

    /// The texts of the four steps, top to bottom.
    static QString stepText(int element);

signals:
    /// The window has closed, whatever closed it.
    void closed();
    /// The window has closed through its OK button.
    void okPressed();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Enter and Escape close the window as its OK button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeThroughOk();
};

/// Closes a child window of the main window: its sub-window when it has one, which closes
/// the window itself first.
void closeChildWindow(QWidget* window);

} // namespace qrx
