#pragma once

#include <QDate>
#include <functional>

namespace qrx {

/// Today's calendar date: the system clock's, unless a test has put its own in place.
QDate today();

/// Replaces the source of today's date; an empty function restores the system clock.
/// For tests only: the program itself takes no setting that changes the date.
void setTodayProvider(std::function<QDate()> provider);

} // namespace qrx
