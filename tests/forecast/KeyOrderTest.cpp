// The order of index keys, stated once: plain values, stored cells and the radix sort of a
// stored table's rows all follow it.

#include "core/KeyOrder.h"
#include "forecast/StoredKeyOrder.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace qrx;

namespace {

using Kind = Value::Kind;
// Closes both ends of the Double ranks, so the infinities are checked against the largest finite
// values, -1e300 and 1e300.
constexpr double kInf = std::numeric_limits<double>::infinity();

/// Values of one kind in key order; each inner list holds values that sort as equal.
struct OrderedKind {
    // Also the type storeOfShuffled gives the only column of its stored table.
    Kind kind;
    // The position in the outer list is the rank: values from lists i and j must compare as i and
    // j do. Rank 0 is the Null rank in every kind.
    std::vector<std::vector<Value>> ranks;
};

// Adjacent ranks are picked to be hard to tell apart. For Integer, 2^53 and 2^53 + 1 are the same
// number once turned into doubles, so a comparison by way of double would call them equal and fail
// here. The two zeros share a rank because -0.0 equals 0.0 although their bits differ.
std::vector<OrderedKind> orderedKinds() {
    const auto reals = [](std::initializer_list<std::vector<double>> ranks, auto make) {
        std::vector<std::vector<Value>> out{{Value::null()}};
        for (const auto& rank : ranks) {
            out.emplace_back();
            for (double x : rank)
                out.back().push_back(make(x));
        }
        // Made by the same function as the numbers, so rank 0 then holds both Null and a NaN, and
        // the tests demand that the two compare as equal.
        out.front().push_back(make(std::nan(""))); // SQLite reads a NaN as Null
        return out;
    };
    // Whole numbers have no two spellings of one value, so each gets a rank of its own.
    const auto whole = [](std::initializer_list<std::int64_t> values, auto make) {
        std::vector<std::vector<Value>> out{{Value::null()}};
        for (std::int64_t v : values)
            out.push_back({make(v)});
        return out;
    };
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    return {
        {Kind::Double,
         reals({{-kInf}, {-1e300}, {-1}, {-1e-300}, {0.0, -0.0}, {1e-300}, {1}, {1e300}, {kInf}},
               [](double x) { return Value::real(x); })},
        {Kind::DateTime, reals({{-657434}, {-0.5}, {0}, {45000.25}, {45000.75}, {2958465}},
                               [](double x) { return Value::dateTime(JetDateTime{x}); })},
        {Kind::Single, reals({{-3.5}, {0.0, -0.0}, {0.25}, {1e30}},
                             [](double x) { return Value::single(float(x)); })},
        // Exactly, also where doubles would merge them.
        {Kind::Integer, whole({min, -(std::int64_t(1) << 53) - 1, -(std::int64_t(1) << 53), -1, 0,
                               1, (std::int64_t(1) << 53), (std::int64_t(1) << 53) + 1, max},
                              [](std::int64_t v) { return Value::integer(v); })},
        {Kind::Currency, whole({min, -10000, -1, 0, 1, 10000, max},
                               [](std::int64_t v) { return Value::currency(Currency{v}); })},
        {Kind::Text,
         {{Value::null()},
          {Value::text(""), Value::text("")},
          {Value::text("apple"), Value::text("APPLE")},
          {Value::text("Banana")},
          {Value::text("cherry")}}},
    };
}

// Only the direction of a comparison is checked, not its size: -7 gives 0 - 1 = -1 and 7 gives 1 -
// 0 = 1.
int sign(int x) {
    return (x > 0) - (x < 0);
}

/// Each value of the kind, shuffled, in one column of a stored table.
std::unique_ptr<ColumnStore> storeOfShuffled(const OrderedKind& ordered,
                                             std::vector<Value>* column) {
    // Values are appended, so the caller has to pass an empty vector. Afterwards element r of the
    // vector is the cell in row r of the store, which lets a test compare both by row number.
    for (const auto& rank : ordered.ranks)
        column->insert(column->end(), rank.begin(), rank.end());
    // The fixed seed repeats the same row order on each run, so a failure can be reproduced.
    // Without the shuffle the rows would already be sorted and a sort that does nothing would
    // pass.
    std::shuffle(column->begin(), column->end(), std::mt19937(5));
    JetSnapshot snapshot;
    JetSnapshot::Table table{QStringLiteral("t"), {{QStringLiteral("k"), ordered.kind}}, {}, {}};
    for (const Value& v : *column)
        table.rows.push_back({v});
    snapshot.tables = {table};
    return storeOf(snapshot);
}

} // namespace

// Runs over all ordered pairs, a value with itself included, so a comparison that is not symmetric
// fails too. For i = 0 and j = 3 the expected sign is 0 - 1 = -1.
TEST(KeyOrder, ValuesSortNullFirstThenByValueWithTextWithoutCase) {
    for (const OrderedKind& ordered : orderedKinds()) {
        for (std::size_t i = 0; i < ordered.ranks.size(); ++i)
            for (std::size_t j = 0; j < ordered.ranks.size(); ++j)
                for (const Value& a : ordered.ranks[i])
                    for (const Value& b : ordered.ranks[j])
                        EXPECT_EQ(sign(compareKeys(a, b)), (i > j) - (i < j))
                            << a.toDisplayString().toStdString() << " vs "
                            << b.toDisplayString().toStdString();
    }
}

TEST(KeyOrder, StoredCellsAndTheirSortFollowTheOrderOfValues) {
    for (const OrderedKind& ordered : orderedKinds()) {
        std::vector<Value> values;
        const auto store = storeOfShuffled(ordered, &values);
        const StoredTable& table = *store->tables.front();
        // The comparison of plain values serves as the reference here; the test above ties that
        // one to the listed ranks.
        for (std::size_t a = 0; a < values.size(); ++a)
            for (std::size_t b = 0; b < values.size(); ++b)
                EXPECT_EQ(sign(compareKeys(table.columns[0], a, b)),
                          sign(compareKeys(values[a], values[b])))
                    << values[a].toDisplayString().toStdString() << " vs "
                    << values[b].toDisplayString().toStdString();

        // The sort (a radix sort for numbers) is the stable sort by that order.
        StoredKeyOrder order;
        // Column 0 is the only column storeOfShuffled makes.
        order.keys = {0};
        std::vector<std::uint32_t> expected(values.size());
        for (std::uint32_t r = 0; r < expected.size(); ++r)
            expected[r] = r;
        // Stability settles the order of equal keys: if -0.0 is in row 2 and 0.0 in row 7, row 2
        // must come first. A sort that told the zeros apart by their bits could not promise that.
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return compareKeys(values[a], values[b]) < 0;
        });
        EXPECT_EQ(order.rowsOf(table), expected) << int(ordered.kind);
    }
}
