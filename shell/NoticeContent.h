#pragma once

// The update notice's age line is forecastAgeLine, which the views' age text shares.
#include "marketsession/ForecastAgeText.h"

#include <QPoint>
#include <QString>
#include <vector>

namespace qrx {

/// The four notices that the opening and the date check of the forecast file raise.
enum class Notice {
    Network,    ///< the file is missing or can't be opened; the program then ends
    NetworkUp,  ///< the file is two or more days old
    NetworkNo,  ///< the file is dated after today; the program then ends
    NetworkNew, ///< the file names another program version
};

/// One text line of a notice: a panel inside the notice's frame. Places in twips,
/// relative to the frame.
struct NoticePanel {
    QString objectName;
    int top = 0;
    int height = 0;
    QString text;
    bool headline = false; ///< red, bold and a larger size; the others blue, bold 8.25
};

/// A notice window as data, so its texts and places can be checked without a display.
/// Sizes and places in twips.
struct NoticeContent {
    Notice notice = Notice::Network;
    QString objectName;
    QString caption;
    int width = 0;
    int height = 0;
    int frameTop = 0;
    int frameHeight = 0;
    int buttonTop = 0;
    bool controlBox = false;        ///< only the clock notice keeps its title-bar close box
    bool centred = true;            ///< placed centred as it loads; else at designPosition
    bool setsDefaultPointer = true; ///< its load restores the normal mouse pointer
    QPoint designPosition;          ///< screen place, in twips, of a notice without a load step
    double headlinePointSize = 9.75;
    std::vector<NoticePanel> panels; ///< top to bottom
};

/// Frame, panel and button places common to all four notices, in twips.
inline constexpr int kNoticeFrameLeft = 120;
inline constexpr int kNoticeFrameWidth = 6015;
inline constexpr int kNoticePanelLeft = 240;
inline constexpr int kNoticePanelWidth = 5535;
inline constexpr int kNoticeButtonLeft = 2760;
inline constexpr int kNoticeButtonWidth = 855;
inline constexpr int kNoticeButtonHeight = 375;

/// The content of a notice. The update notice's age line is written from ageDays.
NoticeContent noticeContent(Notice notice, qint16 ageDays = 0);

} // namespace qrx
