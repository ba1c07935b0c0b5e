/*
 * Builds a small modeless box of framed labels that closes only through its OK button or Escape.
 * The constructor makes every child and fills in the contact lines; load() has to follow, since it
 * finds the four heading labels by object name, gives them their texts and places the box. Both
 * ways out pass through closeThroughOk(), which sets m_closing, and closeEvent() refuses a close
 * while that flag is false. An accepted close also deletes the box.
 */
#include "shell/AboutBox.h"

#include "shell/WebAddress.h"
#include "shell/WindowColours.h"
#include "widgets/LegacyFonts.h"
#include "widgets/ScreenPlacement.h"
#include "widgets/TextFit.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace qrx {

namespace {
const QColor kNavy(0, 0, 128);

QLabel* borderedLabel(QWidget* parent, const char* name, const QRect& place, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    applyLegacyFont(label, QLatin1String(kSansSerif), 8.25, true, color);
    label->setGeometry(place);
    return label;
}

// Tops of the contact lines: steps of 240 from 2160 to 6720, leaving one empty step
// between the groups of 6, 3, 3 and 5 lines.
std::vector<int> contactTops() {
    std::vector<int> tops;
    for (int top = 2160; top <= 6720; top += 240) {
        // These are the 7th, 11th and 15th of 20 steps (3600 is 2160 + 6 * 240), so 17 tops
        // remain, one for each entry of contactLines().
        if (top == 3600 || top == 4560 || top == 5520)
            continue;
        tops.push_back(top);
    }
    return tops;
}
} // namespace

// CustomizeWindowHint drops the default title-bar buttons and WindowTitleHint asks back only the
// title, so the bar offers no close button that closeEvent() would refuse.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("About1"));
    setWindowTitle(QStringLiteral(" "));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsSize(this, 4440, 7575));
    setFont(legacyFont(QLatin1String(kSansSerif), 8.25, true));

    auto* label1 = borderedLabel(this, "Label1", twipsRect(this, 360, 240, 3735, 375), kNavy);
    label1->setFont(legacyFont(QLatin1String(kSerif), 12, true));
    borderedLabel(this, "Label2", twipsRect(this, 360, 720, 3735, 285), kNavy);
    borderedLabel(this, "Label3", twipsRect(this, 360, 1080, 3735, 285), kNavy);
    borderedLabel(this, "Label18", twipsRect(this, 360, 1440, 3735, 285), kNavy);

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameStyle(QFrame::HLine | QFrame::Plain);
    // The rule runs from x 360 to x 4080, hence the subtraction for its width; the height of 1 is
    // in pixels, not twips.
    rule->setGeometry(twipsX(this, 360), twipsY(this, 1920), twipsX(this, 4080 - 360), 1);

    const QStringList lines = contactLines();
    const std::vector<int> tops = contactTops();
    for (std::size_t i = 0; i < tops.size(); ++i) {
        const QByteArray name = "ContactLine" + QByteArray::number(static_cast<int>(i + 1));
        // Rows are 255 twips high on a step of 240, so neighbours in a group overlap by 15 (2160 +
        // 255 = 2415 against 2400) and no gap shows between their frames.
        auto* line =
            borderedLabel(this, name.constData(), twipsRect(this, 480, tops[i], 3495, 255), kBlue);
        line->setText(lines.value(static_cast<int>(i)));
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command3D1"));
    ok->setFont(legacyFont(QLatin1String(kSmallFonts), 8.25, true));
    ok->setGeometry(twipsRect(this, 1680, 7200, 1215, 255));
    ok->setDefault(true); // Enter presses it
    connect(ok, &QPushButton::clicked, this, &AboutBox::closeThroughOk);
}

void AboutBox::load() {
    findChild<QLabel*>(QStringLiteral("Label1"))
        ->setText(QStringLiteral("Artificial Neural Network"));
    findChild<QLabel*>(QStringLiteral("Label2"))
        ->setText(QStringLiteral("Financial Forecasting Systems"));
    findChild<QLabel*>(QStringLiteral("Label3"))->setText(label3Text());
    findChild<QLabel*>(QStringLiteral("Label18"))->setText(label18Text());
    // Fitting needs the final texts, and centring uses the size left after it, so these two calls
    // come last, in this order.
    growToFitTexts(this);
    move(centredOnScreen(size()));
}

QString AboutBox::label3Text() {
    return QStringLiteral("QUORAX Version 1.000");
}

QString AboutBox::label18Text() {
    return QStringLiteral("Example build - fictional maker");
}

// Entries pair with contactTops() by position: one beyond the last top is not shown, and a top
// without an entry gets an empty frame.
QStringList AboutBox::contactLines() {
    const QString web = QLatin1String(kProductWebAddress);
    return {
        // Postal address of the (fictional) maker.
        QStringLiteral("QUORAX Example Systems"),
        QStringLiteral("A fictional company"),
        QStringLiteral("1 Example Street"),
        QStringLiteral("Suite 000"),
        QStringLiteral("Example City EX 00000"),
        QStringLiteral("Exampleland"),
        // Telephone and fax.
        QStringLiteral("Phone: +00 555 0100"),
        QStringLiteral("Phone: +00 555 0101"),
        QStringLiteral("Fax: +00 555 0199"),
        // Second (fictional) office.
        QStringLiteral("Sample Office"),
        QStringLiteral("2 Sample Road"),
        QStringLiteral("Sampletown SA 00000"),
        // Web and e-mail.
        QStringLiteral("Web: ") + web,
        QStringLiteral("info@quorax.example"),
        QStringLiteral("support@quorax.example"),
        QStringLiteral("sales@quorax.example"),
        QStringLiteral("Names and numbers are examples"),
    };
}

void AboutBox::closeThroughOk() {
    // Set first, because close() delivers the close event before it returns.
    m_closing = true;
    close();
}

void AboutBox::closeEvent(QCloseEvent* event) {
    // The box has no close box of its own; only its OK button closes it.
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    // Escape closes the box as its OK button does.
    if (event->key() == Qt::Key_Escape) {
        // Left to QDialog, Escape would call reject(), which does not set m_closing.
        event->accept();
        closeThroughOk();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qrx
