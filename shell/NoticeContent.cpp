#include "shell/NoticeContent.h"

#include "shell/WebAddress.h"

namespace qrx {

namespace {

QString downloadSiteLine() {
    return QStringLiteral("You Get The File From The Download Site at ") +
           QLatin1String(kDownloadSiteHost) + QLatin1Char(' ');
}

// These shared strings are built during static initialisation. Code that runs while another source
// file's static objects are being set up must not ask for a notice, since the strings may not
// exist yet.
const QString kFileNameLine =
    QStringLiteral("Name Of The File: QRXmmddyy.zip (mmddyy : date of the file)");
const QString kUnzipLine = QStringLiteral(
    "After Download Unzip The File And Copy The Unzipped File  'QRX.ntw' to The Directory "
    "Where QUORAX Is Installed");
const QString kRunAgainLine = QStringLiteral("Now Run QUORAX Again");

NoticeContent missingFile() {
    NoticeContent c;
    c.notice = Notice::Network;
    c.objectName = QStringLiteral("Network");
    c.caption = QStringLiteral("Missing Network File");
    c.width = 6270;
    c.height = 3300;
    // In all four notices the button stands 105 units below the frame's end: here 240 + 2535 + 105
    // = 2880. Change frameTop or frameHeight and buttonTop has to follow.
    c.frameTop = 240;
    c.frameHeight = 2535;
    c.buttonTop = 2880;
    c.headlinePointSize = 8.25;
    // The two numbers of a panel are its top and its height, and each panel starts 105 units below
    // the end of the one above: 360 + 255 + 105 = 720, and 1440 + 495 + 105 = 2040. A longer text
    // that needs a higher panel moves every panel after it, and the frame and button too. The
    // other notices keep the same spacing.
    c.panels = {
        {QStringLiteral("SSPanel1"), 360, 255,
         QStringLiteral("You Have Tried To Run QUORAX Without The NetWork File"), true},
        {QStringLiteral("SSPanel2"), 720, 255, downloadSiteLine()},
        {QStringLiteral("SSPanel3"), 1080, 255, kFileNameLine},
        {QStringLiteral("SSPanel5"), 1440, 495, kUnzipLine},
        {QStringLiteral("SSPanel6"), 2040, 255, kRunAgainLine},
    };
    return c;
}

NoticeContent outdated(qint16 ageDays) {
    NoticeContent c;
    c.notice = Notice::NetworkUp;
    c.objectName = QStringLiteral("NetworkUp");
    c.caption = QStringLiteral("Update Networks");
    c.width = 6240;
    c.height = 3735;
    c.frameTop = 120;
    c.frameHeight = 3015;
    c.buttonTop = 3240;
    // The list runs from top to bottom, but the panel names don't follow that order: SSPanel4,
    // with the age of the file, comes second.
    c.panels = {
        {QStringLiteral("SSPanel1"), 360, 375,
         QStringLiteral("You Need To Update  QUORAX' s Network File."), true},
        {QStringLiteral("SSPanel4"), 840, 255, forecastAgeLine(ageDays)},
        {QStringLiteral("SSPanel2"), 1200, 255, downloadSiteLine()},
        {QStringLiteral("SSPanel3"), 1560, 255, kFileNameLine},
        {QStringLiteral("SSPanel5"), 1920, 495, kUnzipLine},
        {QStringLiteral("SSPanel6"), 2520, 255, kRunAgainLine},
    };
    return c;
}

NoticeContent incorrectClock() {
    NoticeContent c;
    c.notice = Notice::NetworkNo;
    c.objectName = QStringLiteral("NetworkNo");
    c.caption = QStringLiteral("Incorrect Date/Time");
    c.width = 6315;
    c.height = 3120;
    c.frameTop = 240;
    c.frameHeight = 2295;
    c.buttonTop = 2640;
    // This is the only notice that turns the control box on; the others leave the default.
    c.controlBox = true;
    c.panels = {
        {QStringLiteral("SSPanel1"), 360, 375,
         QStringLiteral("Your Computers Date / Time Is Incorrect."), true},
        {QStringLiteral("SSPanel3"), 840, 495,
         QStringLiteral("Because Of The Training Of The Artificial Neural Networks QUORAX Will "
                        "Only Run If The Date/Time Is Correct.")},
        {QStringLiteral("SSPanel2"), 1440, 255,
         QStringLiteral("Correct The Date/Time In Windows Controlpanel 'Date/Time'")},
        {QStringLiteral("SSPanel6"), 1800, 255, kRunAgainLine},
    };
    return c;
}

NoticeContent newVersion() {
    NoticeContent c;
    c.notice = Notice::NetworkNew;
    c.objectName = QStringLiteral("NetworkNew");
    c.caption = QStringLiteral("New QUORAX Version");
    c.width = 6300;
    c.height = 4080;
    c.frameTop = 240;
    c.frameHeight = 3255;
    c.buttonTop = 3600;
    // Unlike the other three, this notice isn't centred and gives a position of its own in
    // designPosition. It is also the only one to switch setsDefaultPointer off.
    c.centred = false;
    c.setsDefaultPointer = false;
    c.designPosition = QPoint(2025, 1380);
    c.panels = {
        {QStringLiteral("SSPanel1"), 360, 375, QStringLiteral("New Free Version Upgrade !!!"),
         true},
        {QStringLiteral("SSPanel2"), 840, 255, downloadSiteLine()},
        {QStringLiteral("SSPanel3"), 1200, 255,
         QStringLiteral("Name Of The File: QUORAXxxxxx.zip (xxxxx: Version No) ")},
        {QStringLiteral("SSPanel5"), 1560, 855,
         QStringLiteral("After Download Unzip The Files To A Temporary Directory. To Avoid "
                        "Conflicts With The New Program, It Is Recommended To Uninstall The "
                        "Old Program Before Starting The New Installation.")},
        {QStringLiteral("SSPanel4"), 2520, 255,
         QStringLiteral("Run 'Setup.exe' And Follow Instructions on the Screen.")},
        {QStringLiteral("SSPanel6"), 2880, 255, kRunAgainLine},
    };
    return c;
}

} // namespace

// The switch has no default, which lets a compiler warn when a new Notice value has no case here.
NoticeContent noticeContent(Notice notice, qint16 ageDays) {
    switch (notice) {
    case Notice::Network:
        return missingFile();
    case Notice::NetworkUp:
        return outdated(ageDays);
    case Notice::NetworkNo:
        return incorrectClock();
    case Notice::NetworkNew:
        return newVersion();
    }
    // Reached only by a value outside the four cases, which gets the missing-file notice so that
    // the function returns a filled one.
    return missingFile();
}

} // namespace qrx
