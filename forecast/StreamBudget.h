#pragma once

#include <atomic>
#include <cstdint>

namespace qrx {

/// What the program may still build from the reading process's answers about one file,
/// and how many records those answers may still hold. One budget serves every reading of
/// the file (the start-up's partial read, then the rest read in the background), so that
/// splitting a file's answer into two streams buys no more than one would. Safe to use
/// from the thread of each reading.
class StreamBudget {
public:
    /// kStreamMemoryFactor times the file's size plus kStreamMemoryAllowance bytes, and
    /// as many records as the file has bytes (each stands for at least one of them).
    explicit StreamBudget(std::int64_t fileSize);

    /// Takes `bytes` from what is left; false, taking nothing, when too few are left.
    bool spend(std::uint64_t bytes);
    /// Gives back bytes spent on what turned out not to be built.
    void refund(std::uint64_t bytes) { m_bytesLeft += bytes; }
    /// Counts one record; false when the file has no room left for another.
    bool countRecord();

    std::uint64_t limit() const { return m_limit; }
    std::uint64_t spent() const { return m_limit - m_bytesLeft.load(); }

private:
    static bool take(std::atomic<std::uint64_t>& left, std::uint64_t amount);

    const std::uint64_t m_limit;
    std::atomic<std::uint64_t> m_bytesLeft;
    std::atomic<std::uint64_t> m_recordsLeft;
};

} // namespace qrx
