#pragma once

#include <QDialog>
#include <QStringList>

namespace qrx {

/// The about box `About1`: a modeless top-level box that closes only through its
/// button `Command3D1` "OK".
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    /// The load step: centres the box on the screen and sets the four heading lines.
    void load();

    /// The seventeen contact lines, top to bottom. Every name, address and number in
    /// them is fictional.
    static QStringList contactLines();
    /// The two heading lines below the fixed ones (`Label3`, `Label18`).
    static QString label3Text();
    static QString label18Text();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeThroughOk();

    bool m_closing = false;
};

} // namespace qrx
