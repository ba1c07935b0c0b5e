#pragma once

#include <QString>
#include <QStringList>
#include <vector>

/// What libmdb's own catalog, table, index and row functions see in a file, read with
/// mdb_read_catalog, mdb_read_indices and mdb_fetch_row (the paths mdb-tools use).
struct LibmdbIndex {
    QString name;
    QStringList columns;
    int type = 0;          ///< 1 primary key, 2 relationship entry
    unsigned rootPage = 0; ///< first_pg: where the B-tree starts
};

struct LibmdbTable {
    QString name;
    QStringList columns;
    std::vector<LibmdbIndex> indexes;
    long fetchedRows = 0; ///< rows mdb_fetch_row returned
    long declaredRows = 0;
    unsigned tdefPage = 0;
};

/// User tables in catalog order; throws std::runtime_error when libmdb cannot open the
/// file or read its catalog.
std::vector<LibmdbTable> readWithLibmdb(const QString& path);
