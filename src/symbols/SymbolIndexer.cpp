/*
 * Runs the symbol index's work on a thread of its own. The owner's thread merges requests into
 * m_work under m_mutex and wakes that thread; run() takes all pending work at once, opens its
 * connections when first needed, makes or checks the index, and rereads the dictionary only when
 * its change stamp moved. It then indexes the listed entries and catches up if asked. Outcomes
 * return as signals, and m_busy is recomputed from whatever queued meanwhile.
 */
#include "symbols/SymbolIndexer.h"

#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "symbols/SymbolIndex.h"
#include "symbols/SymbolVocabulary.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace {

// The dictionary's keywords in the order the program shows them.
SymbolVocabulary readVocabulary(Connection& dictionary)
{
    QStringList keywords;
    for (Cursor rs(dictionary, QStringLiteral("SELECT Keyword FROM tblKeywords ORDER BY Keyword"));
         !rs.eof(); rs.moveNext())
        keywords.append(rs.text(0));
    return SymbolVocabulary(keywords);
}

} // namespace

SymbolIndexer::SymbolIndexer(QString journalPath, QString dictionaryPath, QObject* parent)
    : QObject(parent)
    , m_journalPath(std::move(journalPath))
    , m_dictionaryPath(std::move(dictionaryPath))
    , m_thread([this] { run(); })
{}

SymbolIndexer::~SymbolIndexer()
{
    {
        // Set under the mutex so the wait's predicate cannot miss it; m_stop makes a running
        // catch-up return at its next step, after which the loop sees m_quit and drops pending
        // work.
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_stop = true;
    m_wake.notify_one();
    m_thread.join();
}

void SymbolIndexer::catchUp(bool make)
{
    {
        const std::lock_guard lock(m_mutex);
        m_work.catchUp = true;
        // ORed, so a later catchUp(false) merged into a pending catchUp(true) still makes the
        // index; clearing m_cancel lets a new catch-up run after a cancel.
        m_work.make = m_work.make || make;
        m_cancel = false;
        m_busy = true;
    }
    m_wake.notify_one();
}

void SymbolIndexer::indexEntries(const std::vector<qint64>& ids)
{
    {
        const std::lock_guard lock(m_mutex);
        m_work.ids.insert(m_work.ids.end(), ids.begin(), ids.end());
        m_busy = true;
    }
    m_wake.notify_one();
}

void SymbolIndexer::cancel()
{
    // Read only through `stopped`, between catch-up steps; queued work is left in place.
    m_cancel = true;
}

void SymbolIndexer::run()
{
    // Opened on this thread when first needed, and closed on it.
    std::unique_ptr<Connection> journal;
    std::unique_ptr<Connection> dictionary;
    std::optional<SymbolVocabulary> vocabulary;
    Connection::ChangeStamp dictionaryRead;
    const SymbolIndex::Stop stopped = [this] {
        return m_stop || m_cancel;
    };

    while (true) {
        Work work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_work.any(); });
            if (m_quit)
                return;
            // Takes every pending request at once, leaving m_work empty so requests made during
            // this work wait for the next round.
            std::swap(work, m_work);
        }
        try {
            bool complete = false;
            // If opening throws, the pointer stays null and the next request tries again.
            if (!journal)
                journal = std::make_unique<Connection>(m_journalPath);
            if (!dictionary)
                dictionary = std::make_unique<Connection>(m_dictionaryPath);
            bool made = false;
            if (work.make) {
                made = SymbolIndex::prepare(*journal);
            } else if (!SymbolIndex::exists(*journal)) {
                // Nothing to keep current until the index is first asked for.
                work.ids.clear();
                work.catchUp = false;
            }
            if (!work.any()) {
                finish(false, false, false);
                continue;
            }
            // The dictionary is read again only when it changed; the index follows it then.
            const Connection::ChangeStamp stamp = dictionary->changeStamp();
            bool changed = made;
            if (!vocabulary || !(stamp == dictionaryRead)) {
                vocabulary = readVocabulary(*dictionary);
                dictionaryRead = stamp;
                changed = SymbolIndex::followDictionary(*journal, *vocabulary) || changed;
            } else if (made) {
                // A freshly made index must follow the vocabulary even when it was read before;
                // `changed` already counts the making.
                SymbolIndex::followDictionary(*journal, *vocabulary);
            }
            if (!work.ids.empty())
                changed = SymbolIndex::indexEntries(*journal, *vocabulary, work.ids) > 0 || changed;
            if (work.catchUp) {
                // Taken before the catch-up empties it: anything waiting means the catch-up
                // changes the index.
                changed = SymbolIndex::backlog(*journal) > 0 || changed;
                complete = SymbolIndex::catchUp(
                    *journal, *vocabulary,
                    [this](qint64 done, qint64 total) { Q_EMIT progressed(done, total); }, stopped);
            } else {
                complete = SymbolIndex::backlog(*journal) == 0;
            }
            // Reported as cancelled only when a requested catch-up stopped short with m_cancel
            // set; after destruction's stop, finish emits nothing.
            finish(complete, work.catchUp && !complete && m_cancel, changed);
        } catch (const DbError& error) {
            {
                const std::lock_guard lock(m_mutex);
                // No finished signal on failure; busy stays true only if more work is already
                // queued.
                m_busy = m_work.any();
            }
            Q_EMIT failed(error.message());
        }
    }
}

void SymbolIndexer::finish(bool complete, bool cancelled, bool changed)
{
    {
        const std::lock_guard lock(m_mutex);
        m_busy = m_work.any();
    }
    if (!m_stop)
        Q_EMIT finished(complete, cancelled, changed);
}
