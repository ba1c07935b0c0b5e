#include "forecast/StreamBudget.h"

#include "forecast/SnapshotStream.h"

#include <algorithm>

namespace qrx {

namespace {

std::uint64_t sizeOf(std::int64_t fileSize) {
    // Beyond a terabyte no file of this program goes; the product must not overflow.
    return std::min<std::uint64_t>(std::uint64_t(std::max<std::int64_t>(fileSize, 0)),
                                   std::uint64_t(1) << 40);
}

} // namespace

StreamBudget::StreamBudget(std::int64_t fileSize)
    : m_limit(sizeOf(fileSize) * kStreamMemoryFactor + kStreamMemoryAllowance),
      m_bytesLeft(m_limit), m_recordsLeft(sizeOf(fileSize)) {}

bool StreamBudget::take(std::atomic<std::uint64_t>& left, std::uint64_t amount) {
    std::uint64_t now = left.load();
    do {
        if (amount > now)
            return false;
    } while (!left.compare_exchange_weak(now, now - amount));
    return true;
}

bool StreamBudget::spend(std::uint64_t bytes) {
    return take(m_bytesLeft, bytes);
}

bool StreamBudget::countRecord() {
    return take(m_recordsLeft, 1);
}

} // namespace qrx
