#include "tools/fuzz/StreamMutator.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qrxfuzz {

namespace {

using Random = std::minstd_rand;

constexpr char kMagic[] = "QRXS";
constexpr std::uint8_t kValueKinds = 8; // Null to Single (core/Value.h)

/// One record of a stream, as bytes, with the column count of the table open after it
/// (the one its rows would be read against).
struct Record {
    std::string bytes;
    std::uint32_t columnsAfter = 0;
};

/// Splits a stream into records. Whatever can't be read as one more record is the tail.
class Splitter {
public:
    Splitter(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool split(std::vector<Record>* records, std::string* tail) {
        if (m_size < 4 || std::memcmp(m_data, kMagic, 4) != 0)
            return false;
        m_pos = 4;
        std::uint32_t columns = 0;
        while (m_pos < m_size) {
            const std::size_t begin = m_pos;
            std::uint32_t next = columns;
            if (!record(columns, &next)) {
                m_pos = begin;
                break;
            }
            columns = next;
            records->push_back(
                {std::string(reinterpret_cast<const char*>(m_data) + begin, m_pos - begin),
                 columns});
        }
        tail->assign(reinterpret_cast<const char*>(m_data) + m_pos, m_size - m_pos);
        return true;
    }

private:
    bool take(std::size_t n) {
        if (m_size - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    bool u32(std::uint32_t* value) {
        if (m_size - m_pos < 4)
            return false;
        std::memcpy(value, m_data + m_pos, 4);
        m_pos += 4;
        return true;
    }
    bool text() {
        std::uint32_t n = 0;
        return u32(&n) && n <= m_size && take(std::size_t(n) * 2);
    }
    bool value() {
        if (m_pos >= m_size)
            return false;
        switch (m_data[m_pos++]) {
        case 0:
            return true;
        case 1:
            return take(1);
        case 2:
        case 3:
        case 4:
        case 5:
            return take(8);
        case 6:
            return text();
        case 7:
            return take(4);
        default:
            return false;
        }
    }
    bool header(std::uint32_t* columns) {
        std::uint32_t n = 0;
        if (!text() || !u32(&n) || n > m_size)
            return false;
        for (std::uint32_t c = 0; c < n; ++c)
            if (!text() || !take(1))
                return false;
        std::uint32_t indexes = 0;
        if (!u32(&indexes) || indexes > m_size)
            return false;
        for (std::uint32_t i = 0; i < indexes; ++i) {
            std::uint32_t keys = 0;
            if (!text() || !take(1) || !u32(&keys) || keys > m_size)
                return false;
            for (std::uint32_t k = 0; k < keys; ++k)
                if (!text())
                    return false;
        }
        *columns = n;
        return true;
    }
    bool record(std::uint32_t columns, std::uint32_t* next) {
        switch (m_data[m_pos++]) {
        case 'V':
            return take(1);
        case 'T':
            return header(next);
        case 'H': {
            std::uint32_t ignored = 0;
            return header(&ignored);
        }
        case 'R':
            for (std::uint32_t c = 0; c < columns; ++c)
                if (!value())
                    return false;
            return true;
        case 'E':
            *next = 0;
            return true;
        case 'Z':
            return true;
        case 'G':
            return text() && text() && value();
        case 'X':
            return text();
        default:
            return false;
        }
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

/// Makes records of any kind, mostly well formed, sometimes not.
class RecordMaker {
public:
    explicit RecordMaker(Random& random) : m_random(random) {}

    Record make(std::uint32_t columnsOpen) {
        static const char tags[] = "VTRRRREHGXZ?";
        const char tag = tags[pick(sizeof tags - 1)];
        std::string out(1, tag);
        std::uint32_t columnsAfter = columnsOpen;
        switch (tag) {
        case 'V':
            put8(out, chance(8) ? std::uint8_t(pick(256)) : std::uint8_t(3 + pick(2)));
            break;
        case 'T':
        case 'H': {
            const std::uint32_t columns = header(out);
            if (tag == 'T')
                columnsAfter = columns;
            break;
        }
        case 'R': {
            const std::uint32_t columns =
                chance(8) ? std::uint32_t(pick(5)) : std::max<std::uint32_t>(columnsOpen, 1);
            for (std::uint32_t c = 0; c < columns; ++c)
                value(out, std::uint8_t(pick(kValueKinds)));
            break;
        }
        case 'E':
            columnsAfter = 0;
            break;
        case 'G':
            name(out);
            name(out);
            value(out, std::uint8_t(pick(kValueKinds)));
            break;
        case 'X':
            text(out, chance(4) ? 2000 + pick(3000) : pick(40));
            break;
        default:
            out[0] = char(pick(256));
            break;
        }
        return {out, columnsAfter};
    }

private:
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
    }
    bool chance(std::size_t oneIn) { return pick(oneIn) == 0; }

    static void put8(std::string& out, std::uint8_t v) { out.push_back(char(v)); }
    static void put32(std::string& out, std::uint32_t v) {
        out.append(reinterpret_cast<const char*>(&v), 4);
    }
    static void put64(std::string& out, std::uint64_t v) {
        out.append(reinterpret_cast<const char*>(&v), 8);
    }
    void text(std::string& out, std::size_t length) {
        if (chance(16)) { // a length the stream does not hold
            put32(out, chance(2) ? 0xffffffffu : std::uint32_t(1u << pick(31)));
            return;
        }
        put32(out, std::uint32_t(length));
        for (std::size_t i = 0; i < length; ++i) {
            const char16_t unit = chance(8) ? char16_t(pick(0x10000)) : char16_t('a' + pick(26));
            out.append(reinterpret_cast<const char*>(&unit), 2);
        }
    }
    void name(std::string& out) {
        static const char* const names[] = {
            "IDname",       "Version", "stat",  "advice",    "ID",    "Date", "Close",
            "Sign",         "VerNo",   "IDIDX", "NetProfit", "rowid", "id",   "DATE",
            "sqlite_stat1", "a b",     "[x]",   "\"q\"",     ""};
        if (chance(6)) {
            text(out, pick(12));
            return;
        }
        const std::string chosen = names[pick(std::size(names))];
        put32(out, std::uint32_t(chosen.size()));
        for (const char c : chosen) {
            const char16_t unit = char16_t(c);
            out.append(reinterpret_cast<const char*>(&unit), 2);
        }
    }
    void value(std::string& out, std::uint8_t kind) {
        put8(out, chance(16) ? std::uint8_t(pick(256)) : kind);
        switch (kind) {
        case 0:
            break;
        case 1:
            put8(out, std::uint8_t(pick(3)));
            break;
        case 2:
        case 5: {
            static const std::uint64_t edges[] = {
                0, 1, 13, 0x7fffffffffffffffull, 0x8000000000000000ull, ~0ull};
            put64(out, chance(2) ? edges[pick(std::size(edges))] : std::uint64_t(m_random()));
            break;
        }
        case 3:
        case 4: {
            static const double edges[] = {0.0,       -0.0,      46000.5,   1e308,    -1e308,
                                           2958465.0, -657434.0, 1.0 / 0.0, 0.0 / 0.0};
            const double v = edges[pick(std::size(edges))];
            out.append(reinterpret_cast<const char*>(&v), 8);
            break;
        }
        case 6:
            text(out, pick(8));
            break;
        case 7: {
            const float v = float(pick(1000)) / 7.0f;
            out.append(reinterpret_cast<const char*>(&v), 4);
            break;
        }
        default:
            break;
        }
    }
    std::uint32_t header(std::string& out) {
        name(out);
        const std::uint32_t columns =
            chance(10) ? std::uint32_t(pick(300)) : std::uint32_t(pick(6));
        put32(out, columns);
        for (std::uint32_t c = 0; c < columns; ++c) {
            name(out);
            put8(out, chance(16) ? std::uint8_t(pick(256)) : std::uint8_t(pick(kValueKinds)));
        }
        const std::uint32_t indexes = std::uint32_t(pick(3));
        put32(out, indexes);
        for (std::uint32_t i = 0; i < indexes; ++i) {
            name(out);
            put8(out, std::uint8_t(pick(4)));
            const std::uint32_t keys = std::uint32_t(pick(3));
            put32(out, keys);
            for (std::uint32_t k = 0; k < keys; ++k)
                name(out);
        }
        return columns;
    }

    Random& m_random;
};

} // namespace

std::size_t mutateStream(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                         const ByteMutator& bytes) {
    Random random(seed);
    std::vector<Record> records;
    std::string tail;
    if (!Splitter(data, size).split(&records, &tail) || random() % 5 == 0)
        return bytes(data, size, maxSize);

    const auto place = [&](std::size_t n) { return std::size_t(random() % (n + 1)); };
    const auto columnsBefore = [&](std::size_t at) {
        return at == 0 ? 0u : records[at - 1].columnsAfter;
    };
    RecordMaker maker(random);
    switch (random() % 6) {
    case 0: { // new records
        const std::size_t count = 1 + random() % 4;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = place(records.size());
            records.insert(records.begin() + std::ptrdiff_t(at), maker.make(columnsBefore(at)));
        }
        break;
    }
    case 1: // one record many times: many 'G', 'H', 'R' or tables
        if (!records.empty()) {
            const std::size_t from = random() % records.size();
            const std::size_t times = std::size_t(1) << (random() % 13);
            const Record copy = records[from];
            records.insert(records.begin() + std::ptrdiff_t(from), times, copy);
        }
        break;
    case 2: // records left out
        if (!records.empty()) {
            const std::size_t from = random() % records.size();
            const std::size_t count =
                1 + random() % std::min<std::size_t>(4, records.size() - from);
            records.erase(records.begin() + std::ptrdiff_t(from),
                          records.begin() + std::ptrdiff_t(from + count));
        }
        break;
    case 3: // two records swapped
        if (records.size() > 1)
            std::swap(records[random() % records.size()], records[random() % records.size()]);
        break;
    case 4: // one record changed byte by byte
        if (!records.empty()) {
            std::string& bytesOf = records[random() % records.size()].bytes;
            const std::size_t used = bytesOf.size();
            const std::size_t room = used * 2 + 16;
            bytesOf.resize(room);
            bytesOf.resize(bytes(reinterpret_cast<std::uint8_t*>(bytesOf.data()), used, room));
        }
        break;
    default: // the tail dropped or a whole ending given
        tail.clear();
        if (random() % 2)
            records.push_back(maker.make(records.empty() ? 0 : records.back().columnsAfter));
        else
            records.push_back({"Z", 0});
        break;
    }

    std::string out(kMagic, 4);
    for (const Record& record : records)
        out += record.bytes;
    out += tail;
    if (out.size() > maxSize)
        return bytes(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

} // namespace qrxfuzz
