/*
 * Checks the symbol marks shown while writing by driving the real main window over fresh databases
 * and a fake platform: clicking its buttons, typing into the journal text and triggering its menu.
 * Marks are read from each paragraph's layout formats, which only affect display, while the
 * document's own character formats and HTML must stay free of underlines. The tests cover matching
 * across scripts, re-marking as paragraphs change, the menu setting kept in the fake settings,
 * tooltips over marks and keywords added by an import. init and cleanup give each test its own
 * databases, and open() builds a new window over them.
 */
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/frmMain.h"
#include "symbols/SymbolMarks.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

// Symbols marked while the user writes, through the real main window.
class TestLiveMarks final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typedSymbolsAreMarked_data();
    void typedSymbolsAreMarked();
    void marksFollowEachChangedParagraph();
    void marksAreNeverPartOfTheText();
    void menuSwitchesMarksAndIsRemembered();
    void hoveringAMarkShowsItsMeaning();
    void importedKeywordsAreMarkedAtOnce();

private:
    void open();
    void startEntry();
    // Types into the journal text as the keyboard does, or an input method where it has no key.
    void type(const QString& typed);
    // The marked parts of the text, paragraph by paragraph, as shown.
    QStringList marked() const;
    QStringList underlinedInDocument() const;
    QPoint pointOn(const QString& word) const;
    QStringList toolTipAt(QPoint point) const;

    // Owns the folder the databases live in, so it must outlive both the databases and the window.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    // Built on *m_db, so it has to go before the databases do.
    std::unique_ptr<frmMain> m_window;
    // Lives for the whole run, so init clears the settings and boxes a previous test left behind.
    FakePlatform m_fake;
    QString m_folder;
    // The window's journal text box, looked up again by each open().
    QTextEdit* text = nullptr;
};

void TestLiveMarks::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_folder = m_env->freshDatabases();
    m_fake.settings.values.clear();
    m_fake.messages.shown.clear();
    // The symbols' marks alone: with spelling on, how a word shows would depend on the dictionaries
    // installed where the test runs. Both marks together are tested with spelling.
    m_fake.settings.setValue(u"CheckSpelling"_s, false);
    // Keywords in the scripts the marks must handle, besides the shipped English ones.
    TestEnvironment::exec(m_folder + u"/keywords.dll"_s,
                          u"INSERT INTO tblKeywords (Keyword, Description) VALUES "
                          "('собака', 'A dog.'), ('θάλασσα', 'The sea.'), ('夢', 'A dream.'), "
                          "('white horse', 'Purity & <strength>.')"_s);
}

void TestLiveMarks::cleanup()
{
    // Torn down in reverse order of creation: the window uses the databases, which live in the
    // environment's folder.
    m_window.reset();
    m_db.reset();
    m_env.reset();
}

void TestLiveMarks::open()
{
    // The old window goes first, before a new Databases replaces the one it still refers to.
    m_window.reset();
    m_db = std::make_unique<Databases>(m_folder);
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    // Waiting until the window is exposed gives real layouts and cursor rectangles before any
    // typing or pointing.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    text = m_window->findChild<QTextEdit*>(u"rtbJournalText"_s);
    QVERIFY(text);
}

void TestLiveMarks::startEntry()
{
    // A new entry must enable the text box; focus is then set so key clicks land in it.
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdNewJournal"_s), Qt::LeftButton);
    QVERIFY(text->isEnabled());
    text->setFocus();
}

void TestLiveMarks::type(const QString& typed)
{
    for (const QChar c : typed) {
        // Characters below 0x80 are typed as key clicks; any other character is committed as an
        // input method event, as the keyboard may have no key for it.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(text, QString(c));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(text, &commit);
    }
}

QStringList TestLiveMarks::marked() const
{
    const QTextCharFormat mark = SymbolMarks::markFormat();
    QStringList parts;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        // layout()->formats() holds the extra formats used for display, not those stored in the
        // text, so this sees the marks as they are drawn.
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            // A range counts only if both underline style and colour match the mark format, so
            // underlines of any other kind are ignored.
            if (range.format.underlineStyle() == mark.underlineStyle() &&
                range.format.underlineColor() == mark.underlineColor())
                parts.append(block.text().mid(range.start, range.length));
        }
    }
    return parts;
}

QStringList TestLiveMarks::underlinedInDocument() const
{
    QStringList parts;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Reports any underline stored in the document itself; the tests require this list to
            // stay empty.
            if (it.fragment().charFormat().underlineStyle() != QTextCharFormat::NoUnderline)
                parts.append(it.fragment().text());
        }
    }
    return parts;
}

QPoint TestLiveMarks::pointOn(const QString& word) const
{
    const int at = int(text->toPlainText().indexOf(word));
    QTextCursor cursor(text->document());
    cursor.setPosition(at);
    const QRect start = text->cursorRect(cursor);
    cursor.setPosition(at + 1);
    const QRect next = text->cursorRect(cursor);
    // Takes x midway between the left edges of the word's first and second positions, the middle
    // of the first letter, e.g. edges at 40 and 48 give 44, and y at the line's centre.
    return QPoint((start.left() + next.left()) / 2, start.center().y());
}

QStringList TestLiveMarks::toolTipAt(QPoint point) const
{
    // A tip fades out a moment after it is told to go.
    QToolTip::hideText();
    // If the earlier tip stays visible, a marker string is returned so the comparison fails with a
    // reason.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return {u"an earlier tip stays"_s};
    // A tooltip event carries the viewport position and the same point mapped to the screen.
    QHelpEvent event(QEvent::ToolTip, point, text->viewport()->mapToGlobal(point));
    QApplication::sendEvent(text->viewport(), &event);
    // No visible tip gives an empty list; otherwise one string holding the tip's text.
    if (!QToolTip::isVisible())
        return {};
    return {QToolTip::text()};
}

void TestLiveMarks::typedSymbolsAreMarked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("marks");

    // Matching ignores letter case but needs whole words, so "cats" and "catalogue" stay unmarked.
    QTest::newRow("letter case, whole words")
        << u"A Cat and a CAT; cats and a catalogue."_s << QStringList{u"Cat"_s, u"CAT"_s};
    // "white", "horse" and "white horse" are all keywords: one mark where they overlap.
    QTest::newRow("phrase") << u"A white horse, a white dog."_s
                            << QStringList{u"white horse"_s, u"white"_s, u"dog"_s};
    // Case is ignored in Cyrillic too, while the longer inflected form is not marked.
    QTest::newRow("Cyrillic") << u"Мне снилась СОБАКА, не собаками."_s << QStringList{u"СОБАКА"_s};
    // Upper-case Greek with its accent matches the lower-case keyword.
    QTest::newRow("Greek") << u"Η ΘΆΛΑΣΣΑ, η θάλασσα."_s << QStringList{u"ΘΆΛΑΣΣΑ"_s, u"θάλασσα"_s};
    // As in the analysis: a run of ideographs is one word.
    QTest::newRow("Japanese") << u"昨日の夢を見た。夢 と 夢。"_s << QStringList{u"夢"_s, u"夢"_s};
}

void TestLiveMarks::typedSymbolsAreMarked()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, marks);
    open();
    startEntry();
    type(typed);
    // The typed text must arrive unchanged, including the characters committed through input
    // method events.
    QCOMPARE(text->toPlainText(), typed);
    QCOMPARE(marked(), marks);

    // The analysis finds the same words.
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdAnalyze"_s), Qt::LeftButton);
    // The analysis is expected to list keywords exactly when the live marks found any.
    QCOMPARE(m_window->findChild<QTreeWidget*>(u"lvKeywords"_s)->topLevelItemCount() > 0,
             !marks.isEmpty());
}

void TestLiveMarks::marksFollowEachChangedParagraph()
{
    open();
    startEntry();
    QTest::keyClicks(text, u"A ca"_s);
    // A word is marked only while it is whole: "ca" is not marked, "cat" is, and "cats" is not
    // again.
    QCOMPARE(marked(), QStringList{});
    QTest::keyClicks(text, u"t"_s);
    QCOMPARE(marked(), QStringList{u"cat"_s});
    QTest::keyClicks(text, u"s"_s);
    QCOMPARE(marked(), QStringList{});
    QTest::keyClick(text, Qt::Key_Backspace);
    // Backspace restores "A cat", then Return starts a second paragraph.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, u"A dog."_s);
    QCOMPARE(marked(), (QStringList{u"cat"_s, u"dog"_s}));
    // Splitting a word by a new paragraph ends its mark.
    QTextCursor cursor(text->document());
    // Position 4 lies between "ca" and "t", so Return splits "cat" across two paragraphs.
    cursor.setPosition(4);
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(marked(), QStringList{u"dog"_s});
    QTest::keyClick(text, Qt::Key_Backspace);
    // Joining the paragraphs again brings the mark back.
    QCOMPARE(marked(), (QStringList{u"cat"_s, u"dog"_s}));
}

void TestLiveMarks::marksAreNeverPartOfTheText()
{
    open();
    startEntry();
    // The entry gets a name before it is saved.
    QTest::keyClicks(m_window->findChild<QWidget*>(u"txtJournalName"_s), u"Garden"_s);
    text->setFocus();
    QTest::keyClicks(text, u"A cat and a dog."_s);
    QCOMPARE(marked(), (QStringList{u"cat"_s, u"dog"_s}));
    QVERIFY(underlinedInDocument().isEmpty());
    // Any underline stored in the document would show in its HTML.
    QVERIFY(!text->document()->toHtml().contains(u"underline"_s));

    // The analysis's bold is part of the text; the live marks stay apart from it.
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdAnalyze"_s), Qt::LeftButton);
    QCOMPARE(marked(), (QStringList{u"cat"_s, u"dog"_s}));
    QVERIFY(underlinedInDocument().isEmpty());

    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdSave"_s), Qt::LeftButton);
    // Saving must raise no message box.
    QVERIFY(m_fake.messages.shown.isEmpty());
    m_db->rsDreams().requery();
    // The saved text is the plain typed text, with no trace of the marks.
    QCOMPARE(m_db->rsDreams().field(u"JournalText").toString(), u"A cat and a dog."_s);
    // Switching the marks off and on again changes nothing the user can undo.
    const int steps = text->document()->availableUndoSteps();
    auto* menu = m_window->findChild<QAction*>(u"mnuMarkSymbols"_s);
    menu->trigger();
    menu->trigger();
    QCOMPARE(text->document()->availableUndoSteps(), steps);
    // The document may count as modified only if there is something to undo.
    QVERIFY(!text->document()->isModified() || steps > 0);
    QCOMPARE(marked(), (QStringList{u"cat"_s, u"dog"_s}));
}

void TestLiveMarks::menuSwitchesMarksAndIsRemembered()
{
    open();
    auto* menu = m_window->findChild<QAction*>(u"mnuMarkSymbols"_s);
    QVERIFY(menu->isCheckable());
    QVERIFY(menu->isChecked()); // on by default
    startEntry();
    QTest::keyClicks(text, u"A cat."_s);
    QCOMPARE(marked(), QStringList{u"cat"_s});

    menu->trigger();
    QVERIFY(!menu->isChecked());
    QCOMPARE(marked(), QStringList{});
    // The choice is stored under MarkSymbolsWhileWriting.
    QCOMPARE(m_fake.settings.values.value(u"MarkSymbolsWhileWriting"_s), QVariant(false));
    QTest::keyClicks(text, u" A dog."_s);
    QCOMPARE(marked(), QStringList{});
    // With marks off, pointing at a keyword shows no tip.
    QCOMPARE(toolTipAt(pointOn(u"dog"_s)), QStringList{});

    // Remembered by the next window; switched on again, the text is marked at once.
    m_fake.messages.answers = {QMessageBox::No};
    // The new window reads the stored setting, so its menu starts unchecked.
    open();
    menu = m_window->findChild<QAction*>(u"mnuMarkSymbols"_s);
    QVERIFY(!menu->isChecked());
    startEntry();
    QTest::keyClicks(text, u"A dog."_s);
    QCOMPARE(marked(), QStringList{});
    menu->trigger();
    // Switching marks on marks the existing text at once, with no more typing.
    QCOMPARE(marked(), QStringList{u"dog"_s});
    QCOMPARE(m_fake.settings.values.value(u"MarkSymbolsWhileWriting"_s), QVariant(true));
}

void TestLiveMarks::hoveringAMarkShowsItsMeaning()
{
    open();
    startEntry();
    QTest::keyClicks(text, u"A cat near a white horse, then nothing."_s);
    // Reads a keyword's description through a filter, then clears the filter so later reads of
    // rsKeywords are not narrowed.
    const auto meaningOf = [this](const QString& keyword) {
        Recordset& keywords = m_db->rsKeywords();
        keywords.requery();
        keywords.setFilter({u"Keyword"_s, keyword});
        const QString meaning = keywords.field(u"Description").toString();
        keywords.clearFilter();
        return meaning;
    };

    // A single mark gives one paragraph holding the keyword and its meaning.
    QCOMPARE(toolTipAt(pointOn(u"cat"_s)),
             QStringList{u"<p>cat: %1</p>"_s.arg(meaningOf(u"cat"_s))});
    // Every mark under the pointer, each shown as written, not read as markup.
    QCOMPARE(
        toolTipAt(pointOn(u"horse"_s)),
        QStringList{u"<p>white horse: Purity &amp; &lt;strength&gt;.</p><p>horse: %1</p>"_s.arg(
            meaningOf(u"horse"_s).toHtmlEscaped())});
    // A word without a mark yields no tip.
    QCOMPARE(toolTipAt(pointOn(u"nothing"_s)), QStringList{});
    // Beyond the end of the text is on no word.
    QCOMPARE(toolTipAt(QPoint(text->viewport()->width() - 5, text->viewport()->height() - 5)),
             QStringList{});
}

void TestLiveMarks::importedKeywordsAreMarkedAtOnce()
{
    open();
    startEntry();
    QTest::keyClicks(text, u"A zebu grazed."_s);
    QCOMPARE(marked(), QStringList{});

    const QString file = m_env->path() + u"/zebu.udj"_s;
    // The new keyword comes in an update file imported through the window's own command.
    TestEnvironment::writeUpdateFile(file, {{u"zebu"_s, u"Patience."_s}});
    TestEnvironment::importThroughWindow(*m_window, file);
    // Text already written is marked again without another keystroke.
    QCOMPARE(marked(), QStringList{u"zebu"_s});
}

QTEST_MAIN(TestLiveMarks)
#include "tst_livemarks.moc"
