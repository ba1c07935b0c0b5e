#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

/// The leaf entries of one index B-tree, decoded from the raw pages of a file by walking
/// down from the root: every node's children, its tail page last. Checks on the way what
/// any reader relies on: page types, owner, free-space counts, equal leaf depth, node
/// entries equal to the last entry below them, and the leaf chain in order.
struct IndexWalk {
    int depth = 0;                     ///< 1 when the root is a leaf
    std::vector<QByteArray> keys;      ///< leaf keys in stored order, without row pointers
    std::vector<unsigned> rowPointers; ///< page << 8 | row of each entry
    QString problem;                   ///< empty when the tree is sound
};

IndexWalk walkIndex(const QByteArray& file, unsigned rootPage, unsigned tdefPage);
