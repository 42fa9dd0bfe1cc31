#include "interpretation/DictionaryImport.h"

#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/Transaction.h"
#include "interpretation/DreamDictionary.h"

DictionaryImport::DictionaryImport(Connection& connection, Recordset& keywords)
    : m_connection(connection)
    , m_keywords(keywords)
{}

bool DictionaryImport::dictionaryEmpty() const
{
    return m_keywords.recordCount() == 0;
}

bool DictionaryImport::isNew(const QString& keyword)
{
    if (!DreamDictionary::acceptsKeyword(keyword))
        return false;
    m_keywords.moveFirst();
    m_keywords.setFilter({QStringLiteral("Keyword"), keyword});
    const bool known = !m_keywords.eof();
    m_keywords.clearFilter();
    return !known;
}

DictionaryImport::Outcome DictionaryImport::add(const std::vector<Keyword>& keywords,
                                                const std::function<void(std::size_t)>& reached)
{
    Outcome outcome;
    try {
        m_keywords.clearFilter();
        m_keywords.requery(); // rows other programs stored meanwhile are seen too
        WriteTransaction transaction(m_connection);
        std::size_t handled = 0;
        for (const Keyword& item : keywords) {
            if (reached)
                reached(++handled);
            if (!isNew(item.keyword))
                continue;
            m_keywords.addNew();
            m_keywords.setField(u"Keyword", item.keyword);
            m_keywords.setField(u"Description", item.description);
            m_keywords.update();
            ++outcome.added;
        }
        transaction.commit();
    } catch (const DbError& error) {
        outcome.failure = error.message();
    }
    // What was committed is read back even after a failure, so the program shows what was kept.
    try {
        m_keywords.clearFilter();
        m_keywords.requery();
    } catch (const DbError& error) {
        if (outcome.failure.isEmpty())
            outcome.failure = error.message();
    }
    return outcome;
}
