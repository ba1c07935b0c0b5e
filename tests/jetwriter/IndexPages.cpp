/*
 * Decodes a B-tree index from the raw bytes of a file and checks its structure on the way.
 * walkIndex starts a Walker at the root; it descends depth first, unpacks the entries of each page
 * and collects the leaves in the order it meets them. That list is then compared with the links
 * stored in the leaves, and the entries are split into keys and row pointers. The first problem
 * found is kept, and later page visits return at once.
 */
#include "IndexPages.h"

#include <cstdint>

namespace {

constexpr int kPageSize = 2048;

// Each byte is made unsigned first, since a negative char would fill the higher bits with ones.
// The top byte is widened to 32 bits before the shift so that it cannot run into the sign of an
// int.
std::uint32_t le32(const QByteArray& f, qsizetype at) {
    return static_cast<std::uint8_t>(f[at]) | static_cast<std::uint8_t>(f[at + 1]) << 8 |
           static_cast<std::uint8_t>(f[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(f[at + 3])) << 24;
}

// Page numbers and row pointers inside entries are stored high byte first, unlike the page header
// fields that le32 reads.
std::uint32_t be32(const QByteArray& b) {
    std::uint32_t v = 0;
    for (char c : b)
        v = v << 8 | static_cast<std::uint8_t>(c);
    return v;
}

class Walker {
public:
    Walker(const QByteArray& file, unsigned tdefPage) : m_file(file), m_tdef(tdefPage) {}

    /// Entries below a page, in order; the depth below it through `depth`.
    std::vector<QByteArray> walk(unsigned page, int& depth) {
        if (!m_problem.isEmpty())
            return {};
        const qsizetype base = qsizetype(page) * kPageSize;
        // The whole page must lie in the file before a byte of it is read; page 0 cannot belong to
        // an index.
        if (page == 0 || base + kPageSize > m_file.size())
            return fail(QStringLiteral("page %1 outside the file").arg(page));
        const auto type = static_cast<std::uint8_t>(m_file[base]);
        // Type 4 is a leaf and type 3 a node. The field at offset 4 names the table definition
        // page that owns the page.
        if ((type != 3 && type != 4) || le32(m_file, base + 4) != m_tdef)
            return fail(QStringLiteral("page %1 is not an index page of the table").arg(page));
        const std::vector<QByteArray> entries = pageEntries(base);
        if (type == 4) {
            depth = 1;
            m_leaves.push_back(page);
            return entries;
        }
        std::vector<QByteArray> all;
        // -1 means that no child has been visited yet; the first one sets the depth the others
        // must match.
        int childDepth = -1;
        auto descend = [&](unsigned child, const QByteArray* expectedLast) {
            int d = 0;
            std::vector<QByteArray> below = walk(child, d);
            if (childDepth != -1 && d != childDepth)
                fail(QStringLiteral("leaves at different depths under page %1").arg(page));
            childDepth = d;
            if (expectedLast && (below.empty() || below.back() != *expectedLast))
                fail(QStringLiteral("node entry of page %1 is not the last entry of child %2")
                         .arg(page)
                         .arg(child));
            all.insert(all.end(), below.begin(), below.end());
        };
        for (const QByteArray& e : entries) {
            // A node entry is a full copy of the child's last entry, row pointer included,
            // followed by four bytes with the child's page number.
            const QByteArray last = e.left(e.size() - 4);
            descend(be32(e.right(4)), &last);
        }
        // The tail child has no entry in the node, so there is nothing to compare its last entry
        // with. It holds the highest keys and is visited last.
        const std::uint32_t tail = le32(m_file, base + 16);
        if (tail != 0)
            descend(tail, nullptr);
        depth = childDepth + 1;
        return all;
    }

    const std::vector<unsigned>& leaves() const { return m_leaves; }
    QString problem() const { return m_problem; }

private:
    std::vector<QByteArray> fail(const QString& why) {
        // Later problems are often results of the first, so only that one is kept. The empty list
        // lets callers return the call directly.
        if (m_problem.isEmpty())
            m_problem = why;
        return {};
    }

    // Each set bit in the map at 0x16 marks where an entry ends, counted from 0xF8. The first
    // entry is stored whole; later ones leave out the prefix they share with it. With a prefix of
    // 4 and bits 9 and 14 set, the second entry is the first 4 bytes of the first plus bytes 9 to
    // 13.
    std::vector<QByteArray> pageEntries(qsizetype base) {
        const int prefix = static_cast<std::uint8_t>(m_file[base + 0x14]);
        std::vector<QByteArray> entries;
        int start = 0;
        QByteArray first;
        for (int bit = 0; bit < 226 * 8; ++bit) {
            if (!(static_cast<std::uint8_t>(m_file[base + 0x16 + bit / 8]) & (1 << (bit % 8))))
                continue;
            const QByteArray raw = m_file.mid(base + 0xF8 + start, bit - start);
            entries.push_back(entries.empty() ? raw : first.left(prefix) + raw);
            if (entries.size() == 1)
                first = raw;
            start = bit;
        }
        const int freeSpace = static_cast<std::uint8_t>(m_file[base + 2]) |
                              static_cast<std::uint8_t>(m_file[base + 3]) << 8;
        // Entries may fill the 1800 bytes from 0xF8 to the page end, and start now holds the end
        // of the last one.
        if (freeSpace != 1800 - start)
            fail(QStringLiteral("wrong free space on page %1").arg(base / kPageSize));
        return entries;
    }

    // Only a reference, so the file's bytes must outlive the walker.
    const QByteArray& m_file;
    unsigned m_tdef;
    std::vector<unsigned> m_leaves;
    QString m_problem;
};

} // namespace

IndexWalk walkIndex(const QByteArray& file, unsigned rootPage, unsigned tdefPage) {
    Walker walker(file, tdefPage);
    IndexWalk result;
    const std::vector<QByteArray> entries = walker.walk(rootPage, result.depth);
    result.problem = walker.problem();
    // The leaves must also be chained left to right in the same order.
    const auto& leaves = walker.leaves();
    for (std::size_t i = 0; result.problem.isEmpty() && i < leaves.size(); ++i) {
        const qsizetype base = qsizetype(leaves[i]) * kPageSize;
        const unsigned prev = le32(file, base + 8);
        const unsigned next = le32(file, base + 12);
        // The outermost leaves have 0 in place of the missing neighbour.
        if (prev != (i > 0 ? leaves[i - 1] : 0) ||
            next != (i + 1 < leaves.size() ? leaves[i + 1] : 0))
            result.problem = QStringLiteral("leaf chain broken at page %1").arg(leaves[i]);
    }
    for (const QByteArray& e : entries) {
        result.keys.push_back(e.left(e.size() - 4));
        result.rowPointers.push_back(be32(e.right(4)));
    }
    return result;
}
