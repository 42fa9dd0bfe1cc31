// Test helper: composes a dream in the real main window as a user would, then waits to be killed.
//   draft_composer <dataFolder> <entryKey or "new"> <typedName> <typedText>
// Starts a new entry (or clicks the stored one and types after its name and text), types into
// the name and text boxes, and prints "kept" once the draft file beside the journal holds what the
// editor shows. Then it keeps the window open, unsaved, until it is killed.
#include "archive/DraftStore.h"
#include "data/Databases.h"
#include "data/DbError.h"
#include "fakes/FakePlatform.h"
#include "journal/JournalTree.h"
#include "journal/frmMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTextStream>
#include <QTreeWidget>

#include <cstdio>

namespace {

// The draft as the file holds it now; none while there is no file yet.
std::optional<Draft> keptDraft(const QString& folder)
{
    if (!QFileInfo::exists(DraftStore::pathIn(folder)))
        return std::nullopt;
    return DraftStore(folder).load();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fputs("usage: draft_composer <dataFolder> <entryKey|new> <name> <text>\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString entry = QString::fromLocal8Bit(argv[2]);
    QTextStream out(stdout);
    try {
        FakePlatform fake;
        Databases databases(folder);
        frmMain window(databases, fake.platform());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 3;
        auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("tvDreams"));
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("txtJournalName"));
        auto* text = window.findChild<QTextEdit*>(QStringLiteral("rtbJournalText"));
        auto* newEntry = window.findChild<QPushButton*>(QStringLiteral("cmdNewJournal"));
        if (!tree || !name || !text || !newEntry)
            return 3;

        if (entry == QStringLiteral("new")) {
            QTest::mouseClick(newEntry, Qt::LeftButton);
        } else {
            QTreeWidgetItem* node = window.nodeByKey(entry);
            if (!node)
                return 3;
            for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
                parent->setExpanded(true);
            tree->scrollToItem(node);
            const QRect place = tree->visualItemRect(node);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              QPoint(place.left() + 8, place.center().y()));
        }
        name->setFocus();
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QString::fromLocal8Bit(argv[3]));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, QString::fromLocal8Bit(argv[4]));

        // Waits as long as it takes: the test that started this process decides when it is late.
        for (;;) {
            const std::optional<Draft> draft = keptDraft(folder);
            if (draft && draft->name == name->text() && draft->text == text->toPlainText())
                break;
            QTest::qWait(50);
        }
        out << "kept" << Qt::endl;
        return QApplication::exec();
    } catch (const DbError& error) {
        out << "failed: " << error.message() << Qt::endl;
        return 1;
    }
}
