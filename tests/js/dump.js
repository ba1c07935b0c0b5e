// Prints every user table of a Jet file as JSON, read with mdb-reader, an independent
// reader of Access files: {"tables": [{name, columns, rows, indexes}]}.
//
// Values come in exact forms: numbers as JSON numbers (shortest text that reads back to
// the same double), dates as ISO text with milliseconds (mdb-reader rounds to the
// millisecond), currency as mdb-reader's decimal text, binary as hex, Null as null.
//
// mdb-reader 3.2 has no index API, so index names and key columns are decoded here from
// the table definition (Jet 3 layout) that mdb-reader locates through MSysObjects.
//
// Usage: node dump.js <file>
// CommonJS that loads the ES module mdb-reader with import(), so that package.json
// needs no "type" entry.
const { readFileSync } = require("node:fs");

const PAGE_SIZE = 2048;

function jsonValue(value) {
    if (value === null || value === undefined) return null;
    if (value instanceof Date) return value.toISOString();
    if (Buffer.isBuffer(value)) return value.toString("hex");
    if (typeof value === "bigint") return value.toString();
    return value;
}

function tableDefinition(buffer, firstPage) {
    const parts = [];
    let page = firstPage;
    while (page > 0) {
        const start = page * PAGE_SIZE;
        const bytes = buffer.subarray(start, start + PAGE_SIZE);
        if (bytes[0] !== 0x02) throw new Error(`page ${page} is not a table definition`);
        parts.push(parts.length === 0 ? bytes : bytes.subarray(8));
        page = bytes.readUInt32LE(4);
    }
    return Buffer.concat(parts);
}

function indexes(buffer, firstPage, columnNames) {
    const def = tableDefinition(buffer, firstPage);
    const columnCount = def.readUInt16LE(0x19);
    const logicalCount = def.readUInt32LE(0x1b);
    const realCount = def.readUInt32LE(0x1f);
    let pos = 0x2b + realCount * 8 + columnCount * 18;
    const columnNumbers = [];
    for (let i = 0; i < columnCount; ++i) {
        columnNumbers.push(def.readUInt16LE(0x2b + realCount * 8 + i * 18 + 1));
    }
    for (let i = 0; i < columnCount; ++i) pos += 1 + def[pos];
    const real = [];
    for (let i = 0; i < realCount; ++i) {
        const columns = [];
        for (let k = 0; k < 10; ++k) {
            const number = def.readUInt16LE(pos + 3 * k);
            if (number !== 0xffff) columns.push(columnNames[columnNumbers.indexOf(number)]);
        }
        real.push({ columns, flags: def[pos + 38] });
        pos += 39;
    }
    const logical = [];
    for (let i = 0; i < logicalCount; ++i) {
        logical.push({ real: def.readUInt32LE(pos + 4), type: def[pos + 19] });
        pos += 20;
    }
    const result = [];
    for (const entry of logical) {
        // Index names are code page 1252; latin1 matches it for every letter but 0x80-0x9F.
        const name = def.subarray(pos + 1, pos + 1 + def[pos]).toString("latin1");
        pos += 1 + def[pos];
        if (entry.type === 2) continue; // relationship entries have no key columns
        const r = real[entry.real];
        result.push({
            name,
            columns: r.columns,
            primaryKey: entry.type === 1,
            unique: (r.flags & 0x01) !== 0,
        });
    }
    return result;
}

async function main() {
    const file = process.argv[2];
    if (!file) {
        console.error("usage: node dump.js <file>");
        process.exit(2);
    }
    const { default: MDBReader } = await import("mdb-reader");
    const buffer = readFileSync(file);
    const reader = new MDBReader(buffer);
    const catalog = reader.getTable("MSysObjects").getData({ columns: ["Id", "Name", "Type"] });
    const tables = [];
    for (const name of reader.getTableNames()) {
        const table = reader.getTable(name);
        const columns = table.getColumns();
        const names = columns.map((c) => c.name);
        const rows = table.getData().map((row) => names.map((n) => jsonValue(row[n])));
        const entry = catalog.find((o) => o.Name === name && (o.Type & 0x7f) === 1);
        tables.push({
            name,
            rowCount: table.rowCount,
            columns: columns.map((c) => ({
                name: c.name,
                type: c.type,
                size: c.size,
                nullable: c.nullable,
            })),
            rows,
            indexes: indexes(buffer, entry.Id & 0xffffff, names),
        });
    }
    process.stdout.write(JSON.stringify({ tables }));
}

main().catch((error) => {
    console.error(`dump.js: ${error.message}`);
    process.exit(1);
});
