-- The dream dictionary. Keywords sort without regard to letter case, as a reader expects of a
-- dictionary.
CREATE TABLE tblKeywords (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    Keyword     TEXT COLLATE NOCASE,
    Description TEXT
);
CREATE INDEX idxKeywordsKeyword ON tblKeywords (Keyword);
