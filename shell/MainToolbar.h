#pragma once

#include <QToolBar>
#include <array>

namespace qrx {

class ImageList;

/// The main window's toolbar `Toolbar1`: 18 buttons addressed by a 1-based index,
/// separators included. Every odd index is a separator; the even ones are push buttons
/// with a picture and a caption. Buttons 2, 4, 6, 8, 10 and 12 are the view buttons.
/// After EXIT Program (14) come a separator (15), the signal board's button (16), a separator
/// (17) and the track record's button (18), so that the first 14 keep their places. Each
/// push button has a shortcut (F1 for Help Files, Ctrl+Q for EXIT Program, Ctrl+B for the
/// board, Ctrl+T for the track record, Ctrl+Shift and a letter for the others), which works
/// only while the button is enabled. The track record's button starts disabled: it
/// opens the track record of the instrument chosen last, and none is chosen yet.
class MainToolbar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 18;
    static constexpr std::array<int, 6> kViewButtons{2, 4, 6, 8, 10, 12};
    static constexpr int kSignalBoardButton = 16;
    static constexpr int kTrackRecordButton = 18;

    MainToolbar(const ImageList& images, QWidget* parent = nullptr);

    /// The button of an index from 1 to 18; throws std::out_of_range outside.
    QAction* button(int index) const;
    /// Enables or disables a button; throws std::out_of_range for an index outside 1 to 18.
    void setButtonEnabled(int index, bool enabled);
    bool isButtonEnabled(int index) const;

signals:
    /// A push button was clicked.
    void buttonClicked(int index);

private:
    std::array<QAction*, kButtonCount> m_buttons{};
};

} // namespace qrx
