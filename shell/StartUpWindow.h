#pragma once

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QStatusBar;

namespace qrx {

class PicturesAhead;

/// The start-up window `Main1`: a child of the main window without caption or control
/// box, showing the product's picture and logo. Its status bar is visible only while the
/// forecast file opens.
class StartUpWindow : public QWidget {
    Q_OBJECT
public:
    /// mainWindow: the frame whose height sizes the panel.
    explicit StartUpWindow(QWidget* mainWindow, QWidget* parent = nullptr);

    /// The load steps, run once the window is in its sub-window: maximise it inside the
    /// main window, size the panel to 0.79 of the main window's height, set the credit line.
    void load();

    QStatusBar* statusBar() const { return m_statusBar; }
    /// The credit line of `Label1`.
    static QString creditLine();
    /// Starts drawing the window's pictures at the sizes it will show them on the primary
    /// screen, while the program makes its windows (see PicturesAhead).
    static std::unique_ptr<PicturesAhead> drawPicturesAhead();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildStatusBar();
    QLabel* addCaption(const char* name, int left, int top, const QString& text);

    QWidget* m_mainWindow;
    QFrame* m_panel;
    QStatusBar* m_statusBar;
    QLabel* m_credit;
};

} // namespace qrx
