/*
 * Reads a Jet file through libmdb's C functions and returns what they report as plain Qt values.
 * The file is opened, its catalog loaded and filtered to user tables; then each table's columns
 * and indexes are read and its rows counted by fetching them to the end. Catalog entries belong to
 * the open handle and are used only while it lives, whereas names are copied, so the result
 * outlives it. The unique_ptr deleters release handle and tables when an exception is thrown, too.
 */
#include "LibmdbCatalog.h"

// glib before mdbtools: libmdb 1.0.0 includes it inside its extern "C" block.
#include <glib.h>

#include <mdbtools.h>

#include <memory>
#include <stdexcept>

namespace {

struct CloseHandle {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct FreeTable {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

LibmdbTable readTable(MdbCatalogEntry* entry) {
    std::unique_ptr<MdbTableDef, FreeTable> table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()))
        throw std::runtime_error(std::string("libmdb cannot read table ") + entry->object_name);
    mdb_read_indices(table.get()); // returns NULL even on success in libmdb 1.0
    LibmdbTable result;
    result.name = QString::fromUtf8(entry->object_name);
    result.declaredRows = table->num_rows;
    result.tdefPage = static_cast<unsigned>(entry->table_pg);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        result.columns << QString::fromUtf8(col->name);
    }
    // The pointer is tested first because the return value of mdb_read_indices says nothing about
    // success.
    for (unsigned i = 0; table->indices && i < table->num_idxs; ++i) {
        auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        LibmdbIndex index{QString::fromUtf8(idx->name),
                          {},
                          idx->index_type,
                          static_cast<unsigned>(idx->first_pg)};
        // key_col_num counts columns from 1, so 1 means columns[0]. value() yields an empty name,
        // not an assertion, for a number outside the list.
        for (unsigned k = 0; k < idx->num_keys; ++k)
            index.columns << result.columns.value(idx->key_col_num[k] - 1);
        result.indexes.push_back(index);
    }
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get()))
        ++result.fetchedRows;
    return result;
}

} // namespace

std::vector<LibmdbTable> readWithLibmdb(const QString& path) {
    std::unique_ptr<MdbHandle, CloseHandle> mdb(
        mdb_open(path.toLocal8Bit().constData(), MDB_NOFLAGS));
    if (!mdb)
        throw std::runtime_error("libmdb cannot open " + path.toStdString());
    GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        throw std::runtime_error("libmdb cannot read the catalog of " + path.toStdString());
    std::vector<MdbCatalogEntry*> entries;
    for (unsigned i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (mdb_is_user_table(entry))
            entries.push_back(entry);
    }
    std::vector<LibmdbTable> tables;
    for (MdbCatalogEntry* entry : entries)
        tables.push_back(readTable(entry));
    return tables;
}
