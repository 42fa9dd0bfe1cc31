#pragma once

#include "data/Connection.h"
#include "data/LockWait.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

// What the editor held while an entry was composed or changed and not yet saved.
struct Draft {
    // The stored entry these are changes to; none for a new entry.
    std::optional<qint64> entryId;
    QString name;
    QString text;
    QDate date;
    // For changes to a stored entry: the user picked a date other than the stored one. Otherwise
    // the stored date stands, which the date picker may not have been able to show.
    bool dateChanged = true;
    bool operator==(const Draft&) const = default;
};

// The one draft of the editor, kept in a small SQLite file beside the journal ("Drafts.db"), never
// in the journal itself: a half-written dream never becomes a stored entry by accident, and
// keeping it every few seconds never touches the journal file. The file is written with the
// journal's durability settings (rollback journal, full syncs), so after a crash or a power cut
// it holds the last draft written or the one before. It is readable by the user alone.
// Every failure throws DbError naming the file and the reason.
class DraftStore final {
public:
    static inline const QString fileName = QStringLiteral("Drafts.db");

    // The draft file in the data folder `folder`.
    static QString pathIn(const QString& folder);

    // Opens the draft file in `folder`, making it (and its table) where missing.
    explicit DraftStore(const QString& folder);
    ~DraftStore();
    Q_DISABLE_COPY_MOVE(DraftStore)

    const QString& path() const { return m_path; }

    // Replaces the draft kept, in one write.
    void save(const Draft& draft);
    // The draft kept, if any.
    std::optional<Draft> load() const;
    // Removes the draft kept; nothing happens when there is none.
    void discard();

private:
    QString m_path;
    // A draft file held by another program fails soon: the next keystroke tries again.
    LockWait m_lockWait{std::chrono::milliseconds(1000)};
    std::unique_ptr<Connection> m_connection;
};
