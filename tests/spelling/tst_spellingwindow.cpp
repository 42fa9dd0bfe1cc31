/*
 * Drives the real main window through Qt Test to check spelling marks and corrections in the name
 * box and the dream's text, and the Spelling menu's choices. init writes two tiny hunspell
 * dictionaries into a test environment and points XDG_DATA_DIRS at it, so the window finds only
 * those; cleanup undoes this. Each test calls open, which rebuilds the databases and the window. A
 * test may call open again to see that a choice kept in the fake settings carries over to a fresh
 * window. Menus are driven from a zero-delay timer that acts on the popup while the context menu
 * event is being handled.
 */
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/frmMain.h"
#include "spelling/LineEditSpelling.h"
#include "spelling/Spelling.h"
#include "spelling/SpellingMarks.h"
#include "symbols/SymbolMarks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Ranges = std::vector<SpellChecker::Range>;

// Any failure here ends the whole run through qFatal, since no test can mean anything without its
// dictionaries.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A short write counts as a failure too, so a half-written dictionary never reaches a test.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("Cannot write %s", qUtf8Printable(path));
}

} // namespace

// Spelling in the real main window: the marks and corrections of the name box and of the dream's
// text, the Spelling menu, and its choices remembered. Dictionaries come from the desktop's data
// folders, pointed here at small ones the test writes.
class TestSpellingWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before and cleanup after every test function, and once per data row for
    // the _data pairs.
    void init();
    void cleanup();

    void nameMarksMisspelledWords();
    void rightClickOffersCorrections_data();
    void rightClickOffersCorrections();
    void rightClickOnAWordSpelledRight();
    void wordListThatCannotBeWrittenIsReported();
    void spellingCanBeTurnedOff();
    void languageIsChosenAndRemembered();
    void noDictionaryNoMarksNoError();

    void textMarksMisspelledWords_data();
    void textMarksMisspelledWords();
    void blankTextLoadsNoDictionary();
    void rightClickInTextOffersCorrections_data();
    void rightClickInTextOffersCorrections();
    void rightClickInTextOnAWordSpelledRight();
    void menuKeyOffersCorrectionsAtTheCaret();
    void textMarksFollowTheSpellingMenu_data();
    void textMarksFollowTheSpellingMenu();
    void noDictionaryNoTextMarks();

private:
    // A new window on fresh databases, composing a new entry; with `storedText`, showing a stored
    // entry of that text instead.
    void open(const QString& storedText = QString());
    void typeName(const QString& typed);
    void typeText(const QString& typed);
    Ranges marks() const;
    // Right-clicks the name box on the word starting at `start` and lets `choose` act on the menu.
    void rightClickName(int start, const std::function<void(QMenu&)>& choose);
    // Right-clicks the dream's text on the first `word` and lets `choose` act on the menu.
    void rightClickText(const QString& word, const std::function<void(QMenu&)>& choose);
    QAction* menuAction(const QString& name) const;
    // The parts of the dream's text shown in a look `has` picks out, run by run.
    QStringList shownWith(const std::function<bool(const QTextCharFormat&)>& has) const;
    // Marked as misspelled: the wavy red line.
    QStringList waved() const;
    // Marked as a symbol alone (dotted blue line), and as a symbol another mark underlines (tint).
    QStringList dotted() const;
    QStringList tinted() const;

    // Destroyed last in cleanup, after XDG_DATA_DIRS is restored, so nothing still points into its
    // folders.
    std::unique_ptr<TestEnvironment> m_env;
    // The hunspell folder inside the environment that init fills; tests delete it or files in it
    // to take dictionaries away.
    QString m_dictionaries;
    // The variable's value before init, put back by cleanup.
    QByteArray m_dataDirs;
    std::unique_ptr<Databases> m_db;
    // Built on *m_db, so it must always be destroyed before m_db, as cleanup and open both do.
    std::unique_ptr<frmMain> m_window;
    // One fake for the whole test object: its settings and shown messages outlive each window,
    // which is how choices are seen as remembered, and why init clears them.
    FakePlatform m_fake;
    // Owned by m_window and found again by each open; left dangling once the window is reset.
    QLineEdit* name = nullptr;
    QTextEdit* text = nullptr;
};

void TestSpellingWindow::init()
{
    // Each test starts from a new environment, so word lists and databases from earlier tests
    // never leak in.
    m_env = std::make_unique<TestEnvironment>();
    m_dictionaries = m_env->path() + u"/system/hunspell"_s;
    QVERIFY(QDir().mkpath(m_dictionaries));
    writeFile(m_dictionaries + u"/en_US.aff"_s,
              "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n");
    // The first line is the word count, per the hunspell format. "dreem", "horse" and "serpent"
    // are absent on purpose, so they are marked.
    writeFile(m_dictionaries + u"/en_US.dic"_s, "5\ndream\nover\nthe\nsea\nflying\n");
    writeFile(m_dictionaries + u"/de_DE.aff"_s, "SET UTF-8\nTRY enrstaiu\n");
    // Three words; "see" is here but "sea" is not, so English text shows marks under German.
    writeFile(m_dictionaries + u"/de_DE.dic"_s, "3\nTraum\nMeer\nsee\n");
    m_dataDirs = qgetenv("XDG_DATA_DIRS");
    // The dictionaries sit in <env>/system/hunspell, so <env>/system is the data folder to search.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_env->path() + u"/system"_s));
    m_fake.settings.values.clear();
    m_fake.messages.shown.clear();
    // The system's language, whatever it is where the test runs, is English here.
    m_fake.settings.setValue(u"SpellingLanguage"_s, u"en_US"_s);
}

void TestSpellingWindow::cleanup()
{
    // Window first: it holds a reference into m_db.
    m_window.reset();
    m_db.reset();
    qputenv("XDG_DATA_DIRS", m_dataDirs);
    m_env.reset();
}

void TestSpellingWindow::open(const QString& storedText)
{
    m_window.reset();
    m_db.reset();
    // Every open gets empty databases, so entries and symbols from a previous window are gone;
    // only settings and files outside them remain.
    const QString folder = m_env->freshDatabases();
    // A symbol phrase with a word the test dictionaries lack; "flying" and "horse" are shipped.
    TestEnvironment::exec(folder + u"/keywords.dll"_s,
                          u"INSERT INTO tblKeywords (Keyword, Description) VALUES "
                          "('sea serpent', 'A hidden fear.')"_s);
    // An id of 0 means nothing was stored, and the window then composes a new entry instead.
    const qint64 stored = storedText.isEmpty()
                              ? 0
                              : TestEnvironment::addEntry(folder + u"/Dreams.dll"_s, 2008, 3, 5,
                                                          u"Sea"_s, storedText);
    m_db = std::make_unique<Databases>(folder);
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    name = m_window->findChild<QLineEdit*>(u"txtJournalName"_s);
    text = m_window->findChild<QTextEdit*>(u"rtbJournalText"_s);
    QVERIFY(name && text);
    if (!stored) {
        // The New button starts an entry to type into.
        QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdNewJournal"_s), Qt::LeftButton);
        return;
    }
    // Entries appear in the tree under the key "~" followed by their id.
    QTreeWidgetItem* node = m_window->nodeByKey(u"~"_s + QString::number(stored));
    QVERIFY(node);
    auto* tree = m_window->findChild<QTreeWidget*>(u"tvDreams"_s);
    // Every ancestor is expanded and the item scrolled into view, or visualItemRect would give an
    // empty rectangle and the click would miss.
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(node);
    const QRect place = tree->visualItemRect(node);
    // 8 pixels in from the item's left edge, at its middle, lands on its label.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(place.left() + 8, place.center().y()));
    // Confirms the click really loaded the entry before any test relies on its text.
    QCOMPARE(text->toPlainText(), storedText);
}

void TestSpellingWindow::typeName(const QString& typed)
{
    name->setFocus();
    QTest::keyClicks(name, typed);
}

// Each line break in `typed` becomes a Return key press, so "a\n\nb" gives three paragraphs, the
// middle one empty.
void TestSpellingWindow::typeText(const QString& typed)
{
    text->setFocus();
    const QStringList paragraphs = typed.split(u'\n');
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, paragraphs[i]);
    }
}

// The marks of the LineEditSpelling helper attached under the name box.
Ranges TestSpellingWindow::marks() const
{
    const auto* spelling = name->findChild<LineEditSpelling*>();
    // Without the helper it returns {{-1,-1}}, a range no real mark has, so every comparison
    // fails, even one against an empty list.
    return spelling ? spelling->marks() : Ranges{{-1, -1}};
}

// Example: "dreem" in "over the dreem" starts at 9, so the scan looks for the first x whose
// nearest cursor position is 11.
void TestSpellingWindow::rightClickName(int start, const std::function<void(QMenu&)>& choose)
{
    // A point over the word's second letter.
    QPoint at;
    // Scans one pixel at a time along the box's middle and stops at the first hit.
    for (int x = 0; x < name->width() && at.isNull(); ++x) {
        if (name->cursorPositionAt(QPoint(x, name->height() / 2)) == start + 2)
            at = QPoint(x, name->height() / 2);
    }
    // Fails if the word is scrolled out of the box or is shorter than needed.
    QVERIFY2(!at.isNull(), "the word is not in view");
    bool shown = false;
    // sendEvent does not return while the menu is open, so this timer fires inside the menu's own
    // loop, where the popup can be read and chosen from.
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shown = menu != nullptr;
        if (!menu)
            return;
        choose(*menu);
        // Closing the menu ends its loop, and the event below then returns.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, name->mapToGlobal(at));
    QApplication::sendEvent(name, &event);
    // Fails when no menu was ever shown, for instance when the box ignored the event.
    QVERIFY(shown);
}

// Example: in "Over the dreem, flying" the word is at 9. The left edges of positions 10 and 11
// bound the "r", and the click lands between them.
void TestSpellingWindow::rightClickText(const QString& word,
                                        const std::function<void(QMenu&)>& choose)
{
    // A point between the word's second and third letters' edges.
    const int at = int(text->toPlainText().indexOf(word));
    // Only the first occurrence is used; the message names a word that is not found.
    QVERIFY2(at >= 0, qPrintable(word));
    QTextCursor cursor(text->document());
    cursor.setPosition(at + 1);
    const QRect second = text->cursorRect(cursor);
    cursor.setPosition(at + 2);
    const QRect third = text->cursorRect(cursor);
    const QPoint point((second.left() + third.left()) / 2, second.center().y());
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shown = menu != nullptr;
        if (!menu)
            return;
        choose(*menu);
        menu->close();
    });
    // The point is in viewport coordinates, and the event goes to the viewport, where QTextEdit
    // takes its mouse events.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, text->viewport()->mapToGlobal(point));
    QApplication::sendEvent(text->viewport(), &event);
    QVERIFY(shown);
}

// Searches all of the window's children by object name and returns null when there is none;
// several callers use the result without checking.
QAction* TestSpellingWindow::menuAction(const QString& objectName) const
{
    return m_window->findChild<QAction*>(objectName);
}

// Reads the block layouts' extra formats, which are drawn but never stored in the document. For
// each paragraph it flags every character that a passing range covers, then returns each unbroken
// run of flagged characters. Overlapping or touching ranges merge into one run, and a run never
// crosses paragraphs.
QStringList
TestSpellingWindow::shownWith(const std::function<bool(const QTextCharFormat&)>& has) const
{
    QStringList parts;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        std::vector<bool> in(std::size_t(block.text().size()), false);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (has(range.format))
                std::fill_n(in.begin() + range.start, range.length, true);
        }
        for (std::size_t at = 0; at < in.size(); ++at) {
            // Skips characters that are unflagged or in the middle of a run, so each run is
            // collected once, from its start.
            if (!in[at] || (at > 0 && in[at - 1]))
                continue;
            std::size_t end = at;
            while (end < in.size() && in[end])
                ++end;
            // Example: in "the flying horse", a range starting at 4 with length 6 flags characters
            // 4 to 9 and yields "flying".
            parts.append(block.text().mid(qsizetype(at), qsizetype(end - at)));
        }
    }
    return parts;
}

QStringList TestSpellingWindow::waved() const
{
    // Only the colour is taken from SpellingMarks. The style is checked against Qt's spell-check
    // underline, so a change of either makes marks vanish from these lists.
    const QTextCharFormat wave = SpellingMarks::markFormat();
    return shownWith([&](const QTextCharFormat& format) {
        return format.underlineStyle() == QTextCharFormat::SpellCheckUnderline &&
               format.underlineColor() == wave.underlineColor();
    });
}

QStringList TestSpellingWindow::dotted() const
{
    // Style and colour must both match SymbolMarks' format, which keeps symbol lines apart from
    // the spelling wave.
    const QTextCharFormat symbol = SymbolMarks::markFormat();
    return shownWith([&](const QTextCharFormat& format) {
        return format.underlineStyle() == symbol.underlineStyle() &&
               format.underlineColor() == symbol.underlineColor();
    });
}

QStringList TestSpellingWindow::tinted() const
{
    // Only the background brush matters here, whatever the underline, so a tinted run can also be
    // waved.
    const QBrush tint = SymbolMarks::markFormatAmongOthers().background();
    return shownWith([&](const QTextCharFormat& format) { return format.background() == tint; });
}

void TestSpellingWindow::nameMarksMisspelledWords()
{
    open();
    typeName(u"Dreem over the sea"_s);
    // "Dreem" capitalised is still one misspelled word of five letters at 0.
    QCOMPARE(marks(), (Ranges{{0, 5}}));
    // The caret goes after "Dree", Backspace removes the second "e", and typing "a" gives "Dream".
    name->setCursorPosition(4);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, u"a"_s);
    QCOMPARE(name->text(), u"Dream over the sea"_s);
    // Marks follow each edit, not only a full retyping.
    QCOMPARE(marks(), Ranges{});
    // A shown entry's name is marked too.
    name->setText(u"Flyng"_s);
    QCOMPARE(marks(), (Ranges{{0, 5}}));
}

// Each row is a choice from the name box's menu, what the box and marks then show, whether the
// personal word list now holds "dreem", and the marks a new window gives the same typed name.
void TestSpellingWindow::rightClickOffersCorrections_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<Ranges>("marksAfter");
    QTest::addColumn<bool>("inWordList");
    QTest::addColumn<Ranges>("marksNextSession");

    // A suggestion only edits this name, so "dreem" typed again in the next window is marked
    // again.
    QTest::newRow("a suggestion") << u"mnuSuggestion"_s << u"over the dream"_s << Ranges{} << false
                                  << Ranges{{9, 5}};
    QTest::newRow("Add to Dictionary")
        << u"mnuAddToDictionary"_s << u"over the dreem"_s << Ranges{} << true << Ranges{};
    // Ignore keeps the word for this window only; the next window marks it again.
    QTest::newRow("Ignore") << u"mnuIgnore"_s << u"over the dreem"_s << Ranges{} << false
                            << Ranges{{9, 5}};
}

void TestSpellingWindow::rightClickOffersCorrections()
{
    QFETCH(QString, choice);
    QFETCH(QString, nameAfter);
    QFETCH(Ranges, marksAfter);
    QFETCH(bool, inWordList);
    QFETCH(Ranges, marksNextSession);
    open();
    typeName(u"over the dreem"_s);
    // Nine characters of "over the " come before the five of "dreem".
    QCOMPARE(marks(), (Ranges{{9, 5}}));

    QStringList offered;
    rightClickName(9, [&](QMenu& menu) {
        for (const QAction* action : menu.actions())
            offered.append(action->isSeparator() ? u"-"_s : action->text());
        // Triggers the first action whose object name matches and stops there.
        for (QAction* action : menu.actions()) {
            if (action->objectName() == choice) {
                action->trigger();
                return;
            }
        }
    });
    // Corrections first, then the box's own commands.
    QCOMPARE(offered.mid(0, 4),
             (QStringList{u"dream"_s, u"Add to Dictionary"_s, u"Ignore"_s, u"-"_s}));
    // More than six entries shows that the box's standard commands follow the spelling ones.
    QVERIFY2(offered.size() > 6, qPrintable(offered.join(u", "_s)));
    QCOMPARE(name->text(), nameAfter);
    QCOMPARE(marks(), marksAfter);
    QFile words(Spelling::defaultPersonalWordsPath());
    // Opening fails when no list was written, which counts as false. Only Add to Dictionary should
    // leave exactly this line in the file.
    QCOMPARE(words.open(QIODevice::ReadOnly) && words.readAll() == "dreem\n", inWordList);
    if (choice == u"mnuSuggestion"_s) {
        // One step to undo, as if typed.
        name->undo();
        QCOMPARE(name->text(), u"over the dreem"_s);
    }

    // A fresh window on fresh databases; the word list and the fake settings stay as they are.
    open();
    typeName(u"over the dreem"_s);
    QCOMPARE(marks(), marksNextSession);
}

void TestSpellingWindow::rightClickOnAWordSpelledRight()
{
    open();
    typeName(u"over the dreem"_s);
    QStringList offered;
    // "over" at 0 is in the dictionary.
    rightClickName(0, [&](QMenu& menu) {
        for (const QAction* action : menu.actions())
            offered.append(action->objectName());
    });
    // The menu still comes up, but without the spelling entries.
    QVERIFY(!offered.isEmpty());
    QVERIFY(!offered.contains(u"mnuAddToDictionary"_s));
    QVERIFY(!offered.contains(u"mnuIgnore"_s));
}

void TestSpellingWindow::wordListThatCannotBeWrittenIsReported()
{
    // A folder where the word list should be makes writing the file fail.
    QVERIFY(QDir().mkpath(Spelling::defaultPersonalWordsPath())); // a folder in its place
    open();
    typeName(u"dreem"_s);
    rightClickName(0, [](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->objectName() == u"mnuAddToDictionary"_s)
                action->trigger();
        }
    });
    // Exactly one message, and it names the path that could not be written.
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QVERIFY2(m_fake.messages.shown.first().text.contains(Spelling::defaultPersonalWordsPath()),
             qPrintable(m_fake.messages.shown.first().text));
    // Accepted for the session all the same; the name as typed.
    QCOMPARE(marks(), Ranges{});
    QCOMPARE(name->text(), u"dreem"_s);
}

void TestSpellingWindow::spellingCanBeTurnedOff()
{
    open();
    typeName(u"dreem"_s);
    QAction* check = menuAction(u"mnuCheckSpelling"_s);
    // Spelling is on by default, since init never sets CheckSpelling.
    QVERIFY(check && check->isChecked());
    check->trigger();
    // Turning it off clears the existing marks at once, without any retyping.
    QCOMPARE(marks(), Ranges{});
    QCOMPARE(m_fake.settings.value(u"CheckSpelling"_s), QVariant(false));
    // With spelling off, the menu offers no Add to Dictionary.
    rightClickName(0, [](QMenu& menu) {
        for (const QAction* action : menu.actions())
            QVERIFY(action->objectName() != u"mnuAddToDictionary"_s);
    });

    // Remembered: the next start begins with it off, and turning it on marks again.
    open();
    typeName(u"dreem"_s);
    // The new window reads CheckSpelling false from the fake settings, which open does not clear.
    QCOMPARE(marks(), Ranges{});
    check = menuAction(u"mnuCheckSpelling"_s);
    QVERIFY(!check->isChecked());
    check->trigger();
    // Turning it back on marks the text already typed.
    QCOMPARE(marks(), (Ranges{{0, 5}}));
    QCOMPARE(m_fake.settings.value(u"CheckSpelling"_s), QVariant(true));
}

void TestSpellingWindow::languageIsChosenAndRemembered()
{
    open();
    typeName(u"Traum over"_s);
    // "Traum" is unknown to en_US, the language init stored.
    QCOMPARE(marks(), (Ranges{{0, 5}}));
    auto* languages = m_window->findChild<QMenu*>(u"mnuSpellingLanguage"_s);
    QVERIFY(languages);
    QStringList listed;
    for (const QAction* action : languages->actions())
        listed.append(action->isSeparator() ? u"-"_s : action->text());
    // Works out which installed dictionary the system's locale maps to, the same way the menu's
    // first entry must.
    const std::optional<SpellDictionary> system = SpellDictionaries::forLocale(
        SpellDictionaries::installed({m_dictionaries}), QLocale::system());
    // After the separator, languages are listed by display name, which puts German before English.
    QCOMPARE(listed, (QStringList{u"&System Language: "_s + system->displayName(), u"-"_s,
                                  u"German (Germany)"_s, u"English (United States)"_s}));
    QVERIFY(menuAction(u"mnuLanguage(en_US)"_s)->isChecked());

    menuAction(u"mnuLanguage(de_DE)"_s)->trigger();
    // Under de_DE, "Traum" is known and "over" (4 letters at 6) is not.
    QCOMPARE(marks(), (Ranges{{6, 4}}));
    QCOMPARE(m_fake.settings.value(u"SpellingLanguage"_s), QVariant(u"de_DE"_s));

    open();
    typeName(u"Traum over"_s);
    QCOMPARE(marks(), (Ranges{{6, 4}}));
    QVERIFY(menuAction(u"mnuLanguage(de_DE)"_s)->isChecked());
    // Back to the system's language.
    menuAction(u"mnuSystemLanguage"_s)->trigger();
    // Choosing the system language stores an empty string rather than a language name.
    QCOMPARE(m_fake.settings.value(u"SpellingLanguage"_s), QVariant(QString()));
    // The expected marks depend on the machine's locale: German marks "over", anything that maps
    // to English marks "Traum".
    const Ranges expected = system->name == u"de_DE"_s ? Ranges{{6, 4}} : Ranges{{0, 5}};
    QCOMPARE(marks(), expected);
}

void TestSpellingWindow::noDictionaryNoMarksNoError()
{
    // With the folder gone, no dictionary is installed at all.
    QVERIFY(QDir(m_dictionaries).removeRecursively());
    open();
    typeName(u"dreem over teh sea"_s);
    QCOMPARE(marks(), Ranges{});
    // A missing dictionary is not an error the user is told about.
    QVERIFY(m_fake.messages.shown.isEmpty());
    QAction* none = menuAction(u"mnuNoDictionaries"_s);
    // The menu shows a disabled item in place of a language list.
    QVERIFY(none && !none->isEnabled());
    // The name box's own menu still appears.
    rightClickName(0, [](QMenu& menu) { QVERIFY(!menu.actions().isEmpty()); });
}

// The columns are the waved runs, the dotted runs (symbols spelled right) and the tinted runs
// (symbols under another mark), each compared in text order.
void TestSpellingWindow::textMarksMisspelledWords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("misspelled");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QStringList>("misspelledSymbols");

    QTest::newRow("a misspelling")
        << u"dreem over the sea"_s << QStringList{u"dreem"_s} << QStringList{} << QStringList{};
    QTest::newRow("a symbol spelled right")
        << u"flying over the sea"_s << QStringList{} << QStringList{u"flying"_s} << QStringList{};
    // The wavy line stays the misspelling's; the symbol shows as a tint under it.
    QTest::newRow("a misspelled symbol") << u"the flying horse"_s << QStringList{u"horse"_s}
                                         << QStringList{u"flying"_s} << QStringList{u"horse"_s};
    // The tint covers the whole phrase, the wave only its unknown word, and a phrase that is
    // tinted gets no dots.
    QTest::newRow("a symbol phrase with a misspelled word")
        << u"over the sea serpent"_s << QStringList{u"serpent"_s} << QStringList{}
        << QStringList{u"sea serpent"_s};
    // The empty paragraph and the line breaks give separate runs per paragraph.
    QTest::newRow("paragraphs") << u"dreem\n\nthe horse\nover"_s
                                << QStringList{u"dreem"_s, u"horse"_s} << QStringList{}
                                << QStringList{u"horse"_s};
}

void TestSpellingWindow::textMarksMisspelledWords()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, misspelled);
    QFETCH(QStringList, symbols);
    QFETCH(QStringList, misspelledSymbols);
    open();
    typeText(typed);
    QCOMPARE(text->toPlainText(), typed);
    QCOMPARE(waved(), misspelled);
    QCOMPARE(dotted(), symbols);
    QCOMPARE(tinted(), misspelledSymbols);

    // Shown, never part of the text: not in the document, so neither saved nor printed.
    const QString html = text->document()->toHtml();
    QVERIFY2(!html.contains(u"text-decoration"_s) && !html.contains(u"background-color"_s),
             qPrintable(html));
    // The entry is given a name, saved through the Save button, and read back from the database.
    name->setFocus();
    QTest::keyClicks(name, u"Sea"_s);
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdSave"_s), Qt::LeftButton);
    QVERIFY(m_fake.messages.shown.isEmpty());
    // Requery re-reads the stored rows, so the comparison checks what was really saved.
    m_db->rsDreams().requery();
    QCOMPARE(m_db->rsDreams().field(u"JournalText").toString(), typed);
    // Saving leaves the marks in place.
    QCOMPARE(waved(), misspelled);
}

void TestSpellingWindow::blankTextLoadsNoDictionary()
{
    open();
    // Gone after the window listed it: loading it now fails, and says so in the log.
    QVERIFY(QFile::remove(m_dictionaries + u"/en_US.aff"_s));
    // Spaces, digits and blank lines hold no word to check, so no dictionary is loaded and no
    // warning is logged yet.
    typeText(u"   \n 3 12 \n"_s);
    QCOMPARE(waved(), QStringList{});
    // The first letter is the first word to check: only now is the dictionary asked for.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Spelling is not checked: .*en_US"_s));
    typeText(u"a"_s);
    QCOMPARE(waved(), QStringList{});
    // The failure goes to the log only, never to a message box.
    QVERIFY(m_fake.messages.shown.isEmpty());
}

// Each row is a menu choice, the text it leaves, and whether the choice edited the entry.
void TestSpellingWindow::rightClickInTextOffersCorrections_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<bool>("changed");

    QTest::newRow("a suggestion") << u"mnuSuggestion"_s << u"Over the dream, flying"_s << true;
    QTest::newRow("Add to Dictionary")
        << u"mnuAddToDictionary"_s << u"Over the dreem, flying"_s << false;
    QTest::newRow("Ignore") << u"mnuIgnore"_s << u"Over the dreem, flying"_s << false;
}

void TestSpellingWindow::rightClickInTextOffersCorrections()
{
    QFETCH(QString, choice);
    QFETCH(QString, textAfter);
    QFETCH(bool, changed);
    open(u"Over the dreem, flying"_s);
    QCOMPARE(waved(), QStringList{u"dreem"_s});
    // The undo count before the click, to show later that Add and Ignore add no step.
    const int steps = text->document()->availableUndoSteps();

    QStringList offered;
    QStringList standard;
    rightClickText(u"dreem"_s, [&](QMenu& menu) {
        for (const QAction* action : menu.actions()) {
            offered.append(action->isSeparator() ? u"-"_s : action->text());
            standard.append(action->objectName());
        }
        for (QAction* action : menu.actions()) {
            if (action->objectName() == choice) {
                action->trigger();
                return;
            }
        }
    });
    // Corrections first, then the editor's own commands.
    QCOMPARE(offered.mid(0, 4),
             (QStringList{u"dream"_s, u"Add to Dictionary"_s, u"Ignore"_s, u"-"_s}));
    // "edit-copy" is the object name of the editor's standard Copy action.
    QVERIFY2(standard.contains(u"edit-copy"_s), qPrintable(standard.join(u", "_s)));
    QCOMPARE(text->toPlainText(), textAfter);
    // Every choice removes the wave from "dreem"; the symbol's dots stay.
    QCOMPARE(waved(), QStringList{});
    QCOMPARE(dotted(), QStringList{u"flying"_s});
    if (changed) {
        // One step to undo, as typing over the word would be.
        text->undo();
        QCOMPARE(text->toPlainText(), u"Over the dreem, flying"_s);
        QCOMPARE(waved(), QStringList{u"dreem"_s});
        text->redo();
        QCOMPARE(text->toPlainText(), textAfter);
    } else {
        QCOMPARE(text->document()->availableUndoSteps(), steps);
    }

    // A change to the entry like typing: leaving it asks to save.
    m_fake.messages.answers = {QMessageBox::No};
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdNewJournal"_s), Qt::LeftButton);
    // The New button asks about saving only when the choice changed the entry.
    QCOMPARE(m_fake.messages.shown.size(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(m_fake.messages.shown.first().text, u"Save changes to this journal entry?"_s);
}

void TestSpellingWindow::rightClickInTextOnAWordSpelledRight()
{
    open();
    typeText(u"dreem over the flying sea"_s);
    // A word spelled right, a symbol among them: the editor's own menu alone.
    for (const QString& word : {u"over"_s, u"flying"_s}) {
        QStringList offered;
        rightClickText(word, [&](QMenu& menu) {
            for (const QAction* action : menu.actions())
                offered.append(action->objectName());
        });
        QVERIFY2(offered.contains(u"edit-copy"_s), qPrintable(offered.join(u", "_s)));
        QVERIFY(!offered.contains(u"mnuAddToDictionary"_s));
        QVERIFY(!offered.contains(u"mnuSuggestion"_s));
    }
}

void TestSpellingWindow::menuKeyOffersCorrectionsAtTheCaret()
{
    open();
    typeText(u"over the dreem and the sea"_s);
    QTextCursor caret(text->document());
    // The caret goes three letters into "dreem".
    caret.setPosition(int(text->toPlainText().indexOf(u"dreem"_s)) + 3);
    text->setTextCursor(caret);
    QStringList offered;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            offered.append(action->objectName());
            // Triggers the suggestion only when it is the menu's first entry, so a correction is
            // applied only when it leads the menu.
            if (action->objectName() == u"mnuSuggestion"_s && offered.size() == 1)
                action->trigger();
        }
        menu->close();
    });
    // The keyboard's menu key reaches the editor, at no point of the text.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                            text->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(text, &event);
    // offered.value(0) gives an empty string when no menu appeared, so this fails rather than
    // reading past the end.
    QVERIFY2(offered.value(0) == u"mnuSuggestion"_s, qPrintable(offered.join(u", "_s)));
    // The correction came from the word at the caret, not from the point (1,1).
    QCOMPARE(text->toPlainText(), u"over the dream and the sea"_s);
}

void TestSpellingWindow::textMarksFollowTheSpellingMenu_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("misspelledAfter");

    QTest::newRow("spelling off") << u"mnuCheckSpelling"_s << QStringList{};
    // Under German, "Traum" is known, while "over", "the" and "sea" are not ("see" is the German
    // word in the dictionary).
    QTest::newRow("another language")
        << u"mnuLanguage(de_DE)"_s << QStringList{u"over"_s, u"the"_s, u"sea"_s};
}

void TestSpellingWindow::textMarksFollowTheSpellingMenu()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, misspelledAfter);
    open();
    typeText(u"Traum over the sea"_s);
    QCOMPARE(waved(), QStringList{u"Traum"_s});
    // The undo count before the menu choice.
    const int steps = text->document()->availableUndoSteps();
    menuAction(choice)->trigger();
    // The existing text is marked again as soon as the menu changes, with no typing.
    QCOMPARE(waved(), misspelledAfter);
    // Marking again is nothing the user can undo.
    QCOMPARE(text->document()->availableUndoSteps(), steps);

    // Remembered: the next window marks its text as this one does now.
    open();
    typeText(u"Traum over the sea"_s);
    // The fake settings carry the choice over to the fresh window.
    QCOMPARE(waved(), misspelledAfter);
}

void TestSpellingWindow::noDictionaryNoTextMarks()
{
    // Symbols come from the database, so they keep their dots even without a dictionary.
    QVERIFY(QDir(m_dictionaries).removeRecursively());
    open();
    typeText(u"dreem over teh flying sea"_s);
    QCOMPARE(waved(), QStringList{});
    QCOMPARE(dotted(), QStringList{u"flying"_s});
    // Without a dictionary, "dreem" gets no spelling entries in its menu.
    rightClickText(u"dreem"_s, [](QMenu& menu) {
        for (const QAction* action : menu.actions())
            QVERIFY(action->objectName() != u"mnuAddToDictionary"_s);
    });
    QVERIFY(m_fake.messages.shown.isEmpty());
}

// Creates the QApplication that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestSpellingWindow)
#include "tst_spellingwindow.moc"
