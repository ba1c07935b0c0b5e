#pragma once

#include <QChar>
#include <QString>

namespace qrx {

/// The text of a menu or menu item that shows caption exactly and has key as its access
/// key: the caption's own "&" doubled, so that it shows as itself, and a mark before the
/// first letter of the caption that is key (same case). Without such a letter the text
/// has no access key. Whether the letter is underlined is the desktop's choice; the
/// accessible name stays the caption.
QString textWithAccessKey(const QString& caption, QChar key);

} // namespace qrx
