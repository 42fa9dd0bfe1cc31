#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Keeps the symbol index of a journal current on a thread of its own, with connections of its own
// to the journal and the dictionary (SQLite connections are not shared across threads), so the
// windows stay usable while a whole journal is indexed. Work is asked for from the owner's thread
// and done in order; results come back as signals, queued to the receivers' threads.
class SymbolIndexer final : public QObject {
    Q_OBJECT
public:
    SymbolIndexer(QString journalPath, QString dictionaryPath, QObject* parent = nullptr);
    // Stops the work between two steps (what was done stays done) and waits for the thread.
    ~SymbolIndexer() override;
    Q_DISABLE_COPY_MOVE(SymbolIndexer)

    // Follows the dictionary and indexes everything waiting, reporting progress; `make`: makes
    // the index first where the journal has none (else nothing is done then). A catch-up asked
    // for again after a cancel goes on where the last one stopped.
    void catchUp(bool make = true);
    // Indexes these entries (just saved, updated or deleted) and follows the dictionary, where
    // the journal has an index. Never cancelled, and cheap: an entry's text is read once.
    void indexEntries(const std::vector<qint64>& ids);
    // Stops a catch-up at the end of its current step.
    void cancel();

    // True from a request until the work for it is done.
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // During a catch-up: entries done so far, and in all.
    void progressed(qint64 done, qint64 total);
    // After each piece of work: whether the index is now complete (false where the journal has
    // none yet), whether a catch-up was cancelled, and whether the work changed the index.
    void finished(bool complete, bool cancelled, bool changed);
    // Work that failed, with the reason; the index stays as the last finished step left it.
    void failed(const QString& message);

private:
    struct Work {
        bool make = false;
        bool catchUp = false;
        std::vector<qint64> ids;
        bool any() const { return catchUp || !ids.empty(); }
    };
    void run();
    void finish(bool complete, bool cancelled, bool changed);

    const QString m_journalPath;
    const QString m_dictionaryPath;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Work m_work;         // guarded by m_mutex
    bool m_quit = false; // guarded by m_mutex
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    std::thread m_thread; // last, so it starts after everything it uses exists
};
