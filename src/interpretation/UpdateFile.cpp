#include "interpretation/UpdateFile.h"

#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr qint64 megabyte = 1024 * 1024;

} // namespace

UpdateFile::UpdateFile(QString path)
    : m_path(std::move(path))
{
    m_path.remove(QLatin1Char('"'));

    const QFileInfo info(m_path);
    if (!info.exists())
        fail(QStringLiteral("the file does not exist."));
    if (!info.isFile())
        fail(QStringLiteral("it is not a file."));
    if (!info.isReadable())
        fail(QStringLiteral("the file cannot be read (no permission)."));
    if (info.size() > maxFileSize)
        fail(QStringLiteral("it is too large (%1 MB) to be an update file.")
                 .arg((info.size() + megabyte - 1) / megabyte));
    if (info.size() == 0)
        fail(QStringLiteral("it is empty."));

    copyToPrivateFolder();
    m_connection = Connection::openUntrusted(m_copy, m_path);
    checkIntegrity();
    checkTable();
    checkSizes();
    try {
        m_rows = OpenRecordset(*m_connection, QStringLiteral("SELECT * FROM tblKeywords ORDER BY "
                                                             "Keyword"));
        // Read every row now, under the checks and limits, rather than when the list is filled.
        m_rows->moveFirst();
    } catch (const DbError&) {
        // The recordset's message has only Qt's wording; the result code says what went wrong.
        failQuery();
    }
}

UpdateFile::~UpdateFile() = default;

void UpdateFile::fail(const QString& reason) const
{
    throw DbError(QStringLiteral("Cannot read the update file \"%1\": %2").arg(m_path, reason));
}

void UpdateFile::failQuery() const
{
    if (m_connection->lastStatementTimedOut())
        fail(QStringLiteral("reading it took too long (over %1 seconds).")
                 .arg(Connection::untrustedStatementSeconds));
    // SQLite's result code: Qt's message text does not tell a damaged file from a row that is too
    // large.
    sqlite3* const db = m_connection->handle();
    if (!db)
        fail(QStringLiteral("it cannot be read (%1).")
                 .arg(m_connection->database().lastError().databaseText()));
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_TOOBIG:
        fail(QStringLiteral("one of its rows is too large (over %1 MB).")
                 .arg(Connection::untrustedMaxLength / megabyte));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        fail(QStringLiteral("it is damaged (%1).").arg(message));
    default:
        fail(QStringLiteral("it cannot be read (%1).").arg(message));
    }
}

// SQLite only ever opens the copy: no journal, -wal or -shm file and no lock can appear beside
// the user's file, and the file cannot change under SQLite while it is read.
void UpdateFile::copyToPrivateFolder()
{
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the file cannot be opened (%1).").arg(source.errorString()));

    static const QByteArray magic("SQLite format 3\0", 16);
    const QByteArray header = source.read(magic.size());
    if (header != magic)
        fail(QStringLiteral("it is not an update file (not an SQLite database)."));

    m_folder.emplace(QDir::tempPath() + QStringLiteral("/velloran-update-XXXXXX"));
    if (!m_folder->isValid())
        fail(
            QStringLiteral("no private copy of it can be made (%1).").arg(m_folder->errorString()));
    m_copy = m_folder->filePath(QStringLiteral("update.db"));
    QFile copy(m_copy);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(QStringLiteral("no private copy of it can be made (%1).").arg(copy.errorString()));

    // The size is counted again while copying: the file may have grown since it was checked.
    qint64 copied = 0;
    QByteArray chunk = header;
    do {
        copied += chunk.size();
        if (copied > maxFileSize)
            fail(QStringLiteral("it is too large (over %1 MB) to be an update file.")
                     .arg(maxFileSize / megabyte));
        if (copy.write(chunk) != chunk.size())
            fail(QStringLiteral("no private copy of it can be made (%1).").arg(copy.errorString()));
        chunk = source.read(megabyte);
    } while (!chunk.isEmpty());
    if (source.error() != QFileDevice::NoError)
        fail(QStringLiteral("the file cannot be read (%1).").arg(source.errorString()));
    if (!copy.flush())
        fail(QStringLiteral("no private copy of it can be made (%1).").arg(copy.errorString()));
}

// A damaged page is otherwise read without complaint, as whatever its bytes happen to say.
void UpdateFile::checkIntegrity()
{
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        failQuery();
    QStringList answer;
    while (query.next())
        answer.append(query.value(0).toString());
    // The first finding says the most; a file damaged badly enough also ends the check with an
    // error after it.
    if (!answer.isEmpty() && answer != QStringList{QStringLiteral("ok")}) {
        const QStringList lines = answer.join(u'\n').split(u'\n', Qt::SkipEmptyParts);
        const auto finding = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
            return !line.startsWith(QLatin1String("***"));
        });
        fail(QStringLiteral("it is damaged (%1).")
                 .arg(finding != lines.cend() ? *finding : lines.value(0)));
    }
    if (query.lastError().isValid())
        failQuery();
    if (answer.isEmpty())
        fail(QStringLiteral("it is damaged (its check gave no answer)."));
}

// Only an ordinary table is read. A view or a virtual table would run code of the file's
// choosing (views are off on this connection anyway); a computed column evaluates an expression.
void UpdateFile::checkTable()
{
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    // SQLite's own account of what the name stands for, from the schema it loaded: "table" for an
    // ordinary table, else "view", "virtual" or "shadow".
    if (!query.exec(QStringLiteral("SELECT type FROM pragma_table_list WHERE schema = 'main' AND "
                                   "name = 'tblKeywords' COLLATE NOCASE")))
        failQuery();
    if (!query.next()) {
        if (query.lastError().isValid())
            failQuery();
        fail(QStringLiteral("it holds no table of keywords."));
    }
    if (query.value(0).toString() != QLatin1String("table"))
        fail(QStringLiteral("its keyword table is of a kind that cannot be read safely."));

    QSqlQuery columns(m_connection->database());
    columns.setForwardOnly(true);
    if (!columns.exec(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo('tblKeywords')")))
        failQuery();
    int count = 0;
    bool keyword = false;
    bool description = false;
    while (columns.next()) {
        ++count;
        if (columns.value(1).toInt() != 0)
            fail(QStringLiteral("its keyword table has computed columns, which cannot be read "
                                "safely."));
        const QString name = columns.value(0).toString().toCaseFolded();
        keyword = keyword || name == QLatin1String("keyword");
        description = description || name == QLatin1String("description");
    }
    if (columns.lastError().isValid())
        failQuery();
    if (!keyword)
        fail(QStringLiteral("its keyword table lacks the column Keyword."));
    if (!description)
        fail(QStringLiteral("its keyword table lacks the column Description."));
    if (count > maxColumns)
        fail(QStringLiteral("its keyword table has too many columns (%1; at most %2).")
                 .arg(count)
                 .arg(maxColumns));
}

// Checked before the rows are read into memory. A row larger than the connection's length limit
// stops this scan with SQLITE_TOOBIG.
void UpdateFile::checkSizes()
{
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT count(*), max(length(Keyword)), "
                                   "max(length(Description)) FROM tblKeywords")) ||
        !query.next())
        failQuery();
    const qint64 rows = query.value(0).toLongLong();
    if (rows == 0)
        fail(QStringLiteral("it holds no keywords."));
    if (rows > maxRows)
        fail(QStringLiteral("it holds too many keywords (%1; at most %2).").arg(rows).arg(maxRows));
    if (query.value(1).toLongLong() > maxKeywordLength)
        fail(QStringLiteral("a keyword is longer than %1 characters.").arg(maxKeywordLength));
    if (query.value(2).toLongLong() > maxDescriptionLength)
        fail(QStringLiteral("a meaning is longer than %1 characters.").arg(maxDescriptionLength));
}
