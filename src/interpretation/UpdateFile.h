#pragma once

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// An update file (*.udj) of the dream dictionary, opened for reading. Update files come from the
// internet, so each one is checked before any row is read, and SQLite only ever sees a private
// copy of it, opened read-only with its defences against crafted files on.
class UpdateFile final {
public:
    // Checks and opens the update file at `path` (every double-quote character removed first, as a
    // command line may quote it). Throws DbError whose message names the file and says plainly
    // what is wrong. Never writes to or next to the user's file.
    explicit UpdateFile(QString path);
    // Closes the private copy and removes it.
    ~UpdateFile();
    Q_DISABLE_COPY_MOVE(UpdateFile)

    // The cleaned path.
    const QString& path() const { return m_path; }
    // cnUpdate: the private read-only connection (see Connection::openUntrusted).
    Connection& connection() { return *m_connection; }
    // rsUpdate: every row of tblKeywords (SELECT *) in keyword order. A hostile file may hold a
    // number, a blob or NULL where text belongs: read fields with toString(), which gives the
    // digits of a number, a blob's bytes as UTF-8 (invalid bytes become U+FFFD) and an empty text
    // for NULL.
    Recordset& rows() { return *m_rows; }

    // A dictionary of a few thousand meanings takes a few megabytes. The cap bounds the private
    // copy (the temporary folder may be in memory) and the memory the rows take once read, as
    // UTF-16 text in one QVariant per field: a few times the file's size.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;
    // Characters.
    static constexpr int maxKeywordLength = 200;
    static constexpr int maxDescriptionLength = 20000;
    // Every row is held in memory as one value per column, so both counts are capped.
    static constexpr int maxRows = 100000;
    static constexpr int maxColumns = 20;

private:
    [[noreturn]] void fail(const QString& reason) const;
    [[noreturn]] void failQuery() const;
    void copyToPrivateFolder();
    void checkIntegrity();
    void checkTable();
    void checkSizes();

    QString m_path;
    // Made once the file looks like a database; removed with everything in it on destruction.
    std::optional<QTemporaryDir> m_folder;
    QString m_copy;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Recordset> m_rows;
};
