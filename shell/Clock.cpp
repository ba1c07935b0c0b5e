/*
 * Gives today's date from a replaceable function kept in one static, or from the system clock when
 * that is empty.
 */
#include "shell/Clock.h"

namespace qrx {

namespace {
std::function<QDate()>& provider() {
    static std::function<QDate()> current;
    return current;
}
} // namespace

QDate today() {
    if (provider())
        return provider()();
    return QDate::currentDate();
}

void setTodayProvider(std::function<QDate()> replacement) {
    provider() = std::move(replacement);
}

} // namespace qrx
