#include "data/Databases.h"

namespace {

std::unique_ptr<Connection> openFile(const QString& folder, const char* name, LockWait& lockWait)
{
    QString path = folder + QLatin1Char('/') + QLatin1String(name);
    return OpenDatabase(path, &lockWait);
}

} // namespace

// The journal is spelled "dreams.dll" here and "Dreams.dll" by the tree loader; file names are
// matched without regard to letter case, so both name the shipped file.
Databases::Databases(const QString& folder)
    : m_folder(folder)
    , m_cnDreams(openFile(folder, "dreams.dll", m_lockWait))
    // Entry texts are read when an entry is shown, not all at start-up.
    , m_rsDreams(OpenRecordset(*m_cnDreams, dreamsSql, {QStringLiteral("JournalText")}))
    , m_cnKeywords(openFile(folder, "keywords.dll", m_lockWait))
    , m_rsKeywords(OpenRecordset(*m_cnKeywords, keywordsSql))
{}

Databases::~Databases() = default;
