-- The journal: one row per dream. IDs are never reused, so a stale tree key can never name a
-- different entry after a delete.
CREATE TABLE tblDreams (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Year        INTEGER NOT NULL,
    Month       INTEGER NOT NULL CHECK (Month BETWEEN 1 AND 12),
    Day         INTEGER NOT NULL CHECK (Day BETWEEN 1 AND 31),
    JournalName TEXT COLLATE NOCASE,
    JournalText TEXT
);
-- Serve every ordered read of the journal (the recordset and the tree's year, month and entry
-- queries) without a sort step. They hold every field the tree reads, so building the tree never
-- touches the rows themselves, with their long texts; ID after the sort fields keeps entries of
-- the same day (or name) in the order they were written.
CREATE INDEX idxDreamsDate ON tblDreams (Year, Month, Day, ID, JournalName);
CREATE INDEX idxDreamsName ON tblDreams (Year, Month, JournalName, ID, Day);
