#include "archive/DraftStore.h"

#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One row at most: the editor holds one entry at a time.
const QString createTable = QStringLiteral("CREATE TABLE IF NOT EXISTS tblDraft ("
                                           "Slot INTEGER PRIMARY KEY CHECK (Slot = 1), "
                                           "EntryID INTEGER, "
                                           "JournalName TEXT NOT NULL, "
                                           "JournalText TEXT NOT NULL, "
                                           "Year INTEGER NOT NULL, "
                                           "Month INTEGER NOT NULL, "
                                           "Day INTEGER NOT NULL, "
                                           "DateChanged INTEGER NOT NULL)");

// An empty file is an empty SQLite database. Made here because a connection never makes a file
// of its own accord; readable and writable by the user alone, since it holds their dreams.
void makeEmptyFile(const QString& path)
{
    if (QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFile::exists(path))
            return; // made meanwhile; opening it tells whether it is usable
        throw DbError(QStringLiteral("Cannot make the draft file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qWarning("The draft file %s is readable by others: %s", qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
}

QSqlQuery run(const Connection& connection, const QString& action, const QString& sql,
              const QVariantList& values = {})
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError::fromQuery(action, connection.path(), query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError::fromQuery(action, connection.path(), query.lastError());
    return query;
}

// Qt binds a null string as NULL; nothing typed yet is an empty text all the same.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QString DraftStore::pathIn(const QString& folder)
{
    return QDir(folder).filePath(fileName);
}

DraftStore::DraftStore(const QString& folder)
    : m_path(pathIn(folder))
{
    makeEmptyFile(m_path);
    m_connection = std::make_unique<Connection>(m_path, &m_lockWait);
    run(*m_connection, QStringLiteral("Cannot prepare the draft file"), createTable);
}

DraftStore::~DraftStore() = default;

void DraftStore::save(const Draft& draft)
{
    run(*m_connection, QStringLiteral("Cannot keep the draft in"),
        QStringLiteral("REPLACE INTO tblDraft (Slot, EntryID, JournalName, JournalText, Year, "
                       "Month, Day, DateChanged) VALUES (1, ?, ?, ?, ?, ?, ?, ?)"),
        {draft.entryId ? QVariant(*draft.entryId) : QVariant(), // no value binds NULL
         notNull(draft.name), notNull(draft.text), draft.date.year(), draft.date.month(),
         draft.date.day(), draft.dateChanged ? 1 : 0});
}

std::optional<Draft> DraftStore::load() const
{
    const QString action = QStringLiteral("Cannot read the draft from");
    QSqlQuery query = run(*m_connection, action,
                          QStringLiteral("SELECT EntryID, JournalName, JournalText, Year, Month, "
                                         "Day, DateChanged FROM tblDraft WHERE Slot = 1"));
    if (!query.next()) {
        if (query.lastError().isValid())
            throw DbError::fromQuery(action, m_path, query.lastError());
        return std::nullopt;
    }
    Draft draft;
    if (!query.value(0).isNull())
        draft.entryId = query.value(0).toLongLong();
    draft.name = query.value(1).toString();
    draft.text = query.value(2).toString();
    // A date no calendar has stays invalid; whoever restores the draft decides what to show.
    draft.date = QDate(query.value(3).toInt(), query.value(4).toInt(), query.value(5).toInt());
    draft.dateChanged = query.value(6).toInt() != 0;
    return draft;
}

void DraftStore::discard()
{
    run(*m_connection, QStringLiteral("Cannot remove the draft from"),
        QStringLiteral("DELETE FROM tblDraft"));
}
