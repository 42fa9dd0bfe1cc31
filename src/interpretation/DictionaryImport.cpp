#include "interpretation/DictionaryImport.h"

#include "data/DbError.h"
#include "data/Transaction.h"
#include "interpretation/DreamDictionary.h"

#include <QSqlError>
#include <QSqlQuery>

#include <utility>

DictionaryImport::DictionaryImport(Connection& connection)
    : m_connection(connection)
{}

std::u16string DictionaryImport::key(const QString& keyword)
{
    // "é" as one character and as "e" and a combining accent are the same keyword.
    const QString folded = keyword.normalized(QString::NormalizationForm_C).toCaseFolded();
    return {reinterpret_cast<const char16_t*>(folded.utf16()),
            static_cast<std::size_t>(folded.size())};
}

void DictionaryImport::refresh()
{
    const Connection::ChangeStamp now = m_connection.changeStamp();
    if (now == m_knownAt)
        return;
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    // Read from the keyword index alone: the meanings are not needed to tell what is known.
    if (!query.exec(QStringLiteral("SELECT Keyword FROM tblKeywords")))
        throw DbError::fromQuery(QStringLiteral("Cannot read"), m_connection.path(),
                                 query.lastError());
    std::unordered_set<std::u16string> known;
    while (query.next())
        known.insert(key(query.value(0).toString()));
    if (query.lastError().isValid())
        throw DbError::fromQuery(QStringLiteral("Cannot read"), m_connection.path(),
                                 query.lastError());
    m_known = std::move(known);
    m_knownAt = now;
}

bool DictionaryImport::dictionaryEmpty()
{
    if (!m_knownAt.known)
        refresh();
    return m_known.empty();
}

bool DictionaryImport::isNew(const QString& keyword)
{
    if (!DreamDictionary::acceptsKeyword(keyword))
        return false;
    // Read once: asking the file whether it changed would cost more than the probe, per keyword.
    if (!m_knownAt.known)
        refresh();
    return !m_known.contains(key(keyword));
}

DictionaryImport::Outcome DictionaryImport::add(const std::vector<Keyword>& keywords,
                                                const std::function<void(std::size_t)>& reached)
{
    Outcome outcome;
    try {
        WriteTransaction transaction(m_connection);
        // Under the write lock: what other programs stored before is seen, nothing after can be.
        refresh();
        m_knownAt = {}; // until this transaction's outcome is known
        QSqlQuery insert(m_connection.database());
        if (!insert.prepare(
                QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES (?, ?)")))
            throw DbError::fromQuery(QStringLiteral("Cannot store the new row in"),
                                     m_connection.path(), insert.lastError());
        std::size_t handled = 0;
        for (const Keyword& item : keywords) {
            if (reached)
                reached(++handled);
            if (!DreamDictionary::acceptsKeyword(item.keyword))
                continue;
            std::u16string itemKey = key(item.keyword);
            if (m_known.contains(itemKey))
                continue;
            insert.addBindValue(item.keyword);
            insert.addBindValue(item.description);
            if (!insert.exec())
                throw DbError::fromQuery(QStringLiteral("Cannot store the new row in"),
                                         m_connection.path(), insert.lastError());
            m_known.insert(std::move(itemKey));
            ++outcome.added;
        }
        // Taken while the write lock is held: our own commit does not change the stamp's file
        // version, so the set stays current until another program writes.
        const Connection::ChangeStamp written = m_connection.changeStamp();
        transaction.commit();
        m_knownAt = written;
    } catch (const DbError& error) {
        // What was added before the failure is committed as the transaction ends; the set is
        // read again next time, whatever was kept.
        outcome.failure = error.message();
    }
    return outcome;
}
