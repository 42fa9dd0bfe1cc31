#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

class frmMain;

// A private home for one test: the XDG folders point into a temporary folder, so nothing is
// written into the real home folder, and the built databases can be copied in to work on.
class TestEnvironment final {
public:
    TestEnvironment();
    Q_DISABLE_COPY_MOVE(TestEnvironment)

    QString path() const { return m_dir.path(); }
    // A new folder holding fresh copies of the built "Dreams.dll" and "keywords.dll".
    QString freshDatabases(const QString& name = QStringLiteral("data")) const;

    // Adds a journal entry through a connection of its own; returns its ID.
    static qint64 addEntry(const QString& journalPath, int year, int month, int day,
                           const QString& name, const QString& text = QStringLiteral("text"));
    // Runs one statement on the database file through a connection of its own.
    static void exec(const QString& databasePath, const QString& sql);

    // (keyword, description) pairs.
    using Rows = QList<QPair<QString, QString>>;
    // Writes an update file: a database with a keyword table holding `rows`.
    static void writeUpdateFile(const QString& path, const Rows& rows);
    // Imports the update file through the main window, pressing Import in its import window as
    // the user would.
    static void importThroughWindow(frmMain& window, const QString& updateFile);

private:
    QTemporaryDir m_dir;
};
