/*
 * Tests the dream analysis through a real frmMain built on fresh database copies. Each test fills
 * the keyword dictionary, puts a dream into the journal text box, and then analyses it with the
 * Analyze button, Ctrl+Return or `FindReplace`. It checks the result list rows, the bold marks in
 * the text, the status bar and, for printing, the bold runs read back from a PDF. `init` gives
 * each test a new TestEnvironment with an empty dictionary. `open` must come after any
 * `addKeyword` calls that should be seen at start, since it creates Databases and the window.
 * Message boxes and printing go through FakePlatform, whose recorded state the tests inspect.
 */
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/frmMain.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <memory>

namespace {

// The maximal runs of bold text in the document, in order.
QStringList boldRuns(const QTextDocument& document)
{
    QStringList runs;
    bool previousBold = false;
    // A run never crosses paragraphs: `previousBold` is reset at the end of each block, so "cat"
    // bold at the end of one paragraph and "dog" bold at the start of the next give two runs.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            // Any weight from Bold (700) up counts, and neighbouring bold fragments with otherwise
            // different formats join one run.
            const bool bold = piece.charFormat().fontWeight() >= QFont::Bold;
            if (bold && previousBold)
                runs.last() += piece.text();
            else if (bold)
                runs.append(piece.text());
            previousBold = bold;
        }
        previousBold = false;
    }
    return runs;
}

// Lays the whole document out, as the editor does for showing it, and tells whether every
// paragraph then has lines up to its end.
bool laidOutToTheEnd(const QTextDocument& document)
{
    // Called only for its side effect: asking for the size makes the layout lay the blocks out
    // before their lines are read.
    document.documentLayout()->documentSize();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0)
            return false;
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        // A block's length counts its paragraph separator, hence the -1; e.g. the block "a cat"
        // has length 6, so its last line must end at position 5.
        if (last.textStart() + last.textLength() < block.length() - 1)
            return false;
    }
    return true;
}

// The runs of bold text in a PDF, in reading order, as poppler's pdftohtml reads them back; empty
// when the file cannot be read.
QStringList boldRunsIn(const QString& pdf)
{
    QProcess tool;
    // -xml gives parsable output, -i skips images, -stdout writes to the pipe and -q silences
    // messages.
    tool.start(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"),
                                             QStringLiteral("-stdout"), QStringLiteral("-q"), pdf});
    // A tool that fails to start, runs past 30 s or exits non-zero gives the empty list, which no
    // non-empty expectation matches.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    // Bold text comes back as <b> inside each line's <text>.
    QXmlStreamReader xml(tool.readAllStandardOutput());
    QStringList runs;
    while (!xml.atEnd()) {
        // Text nested inside the <b> element, such as an <i>, is included, and `simplified`
        // collapses line breaks and spacing.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("b"))
            runs.append(xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified());
    }
    return runs;
}

} // namespace

// The dream analysis through the real main window.
class TestAnalysis final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void findsAndMarks_data();
    void findsAndMarks();
    void chosenSymbolShowsItsMeaningAndPlace();
    void resultsGoWithTheirText_data();
    void resultsGoWithTheirText();
    void rowsFollowDictionaryOrderWithDuplicates();
    void secondRunClearsOldMarksAndSeesDictionaryChanges();
    void matcherIsBuiltOncePerDictionary();
    void leavesTextWholeAndSelected();
    void findReplaceMarksOneKeyword();
    void marksShownTextAndLaysItOutAgain_data();
    void marksShownTextAndLaysItOutAgain();
    void printedAsTheBoxShowsIt_data();
    void printedAsTheBoxShowsIt();

private:
    void open(const QStringList& keywords, const QString& dream);
    void addKeyword(const QString& keyword, const QString& description);
    void analyse();
    QStringList rows() const;

    // Declared in teardown order's reverse; cleanup resets them explicitly anyway.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    FakePlatform m_fake;
    QString m_dictionary;
    // Children of the current window, set by `open`; they dangle once `cleanup` resets `m_window`.
    QTextEdit* text = nullptr;
    QTreeWidget* list = nullptr;
};

void TestAnalysis::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // The dictionary copy in the default "data" folder, the same folder `open` hands to Databases.
    m_dictionary = m_env->freshDatabases() + QStringLiteral("/keywords.dll");
    // Empties the built dictionary so each test sees only the keywords it adds itself.
    TestEnvironment::exec(m_dictionary, QStringLiteral("DELETE FROM tblKeywords"));
    // Messages recorded by an earlier test would otherwise fail the empty check in findsAndMarks.
    m_fake.messages.shown.clear();
}

void TestAnalysis::cleanup()
{
    // The window goes first because it was built on `*m_db`; the databases go before the folder
    // holding their files is deleted.
    m_window.reset();
    m_db.reset();
    m_env.reset();
}

void TestAnalysis::addKeyword(const QString& keyword, const QString& description)
{
    QString path = m_dictionary;
    // Adds the row through the program's own connection and keyword recordset rather than plain
    // SQL.
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, Databases::keywordsSql);
    rs->addNew();
    rs->setField(u"Keyword", keyword);
    rs->setField(u"Description", description);
    rs->update();
}

void TestAnalysis::open(const QStringList& keywords, const QString& dream)
{
    for (const QString& keyword : keywords)
        addKeyword(keyword, keyword.toUpper() + QStringLiteral(" means something"));
    m_db = std::make_unique<Databases>(m_env->path() + QStringLiteral("/data"));
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    text = m_window->findChild<QTextEdit*>(QStringLiteral("rtbJournalText"));
    list = m_window->findChild<QTreeWidget*>(QStringLiteral("lvKeywords"));
    QVERIFY(text && list);
    text->setPlainText(dream);
}

void TestAnalysis::analyse()
{
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("cmdAnalyze")),
                      Qt::LeftButton);
    // Checked right after the click, so the analysis must have finished and tidied up
    // synchronously.
    QVERIFY(!QApplication::overrideCursor());          // the hourglass is gone again
    QVERIFY(!m_window->findChild<QProgressDialog*>()); // and so is the progress dialog
}

QStringList TestAnalysis::rows() const
{
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        result.append(list->topLevelItem(i)->text(0) + QLatin1Char('|') +
                      list->topLevelItem(i)->text(1));
    return result;
}

void TestAnalysis::findsAndMarks_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("dream");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("marked");

    // Turns UTF-8 literals into a QStringList so the non-Latin rows below keep their letters.
    const auto list = [](std::initializer_list<const char*> items) {
        QStringList result;
        for (const char* item : items)
            result.append(QString::fromUtf8(item));
        return result;
    };
    // `found` lists the dictionary keywords expected as rows; `marked` lists the bold runs
    // expected in the text, which keep the text's own letter case.
    QTest::newRow("at the very start") << list({"snake"}) << QStringLiteral("Snake in the grass")
                                       << list({"snake"}) << list({"Snake"});
    // One row per keyword however often it occurs, but one mark per occurrence; the separators
    // between them stay unmarked.
    QTest::newRow("three times: one row, three marks")
        << list({"cat"}) << QStringLiteral("A cat, a cat and (cat).") << list({"cat"})
        << list({"cat", "cat", "cat"});
    QTest::newRow("letter case") << list({"snake"}) << QStringLiteral("SNAKE and snake")
                                 << list({"snake"}) << list({"SNAKE", "snake"});
    QTest::newRow("not inside words")
        << list({"cat"}) << QStringLiteral("a catalogue, a tomcat, two cats") << QStringList()
        << QStringList();
    QTest::newRow("apostrophe and hyphen separate")
        << list({"cat"}) << QStringLiteral("the cat's tail, a tom-cat") << list({"cat"})
        << list({"cat", "cat"});
    // Both keywords are listed, yet only the phrase is marked: the word inside it gets no separate
    // run.
    QTest::newRow("two-word phrase and its word")
        << list({"teeth", "losing teeth"}) << QStringLiteral("I kept losing teeth.")
        << list({"losing teeth", "teeth"}) << list({"losing teeth"});
    QTest::newRow("apostrophe in a keyword")
        << list({"devil's bridge"}) << QStringLiteral("over the Devil's Bridge")
        << list({"devil's bridge"}) << list({"Devil's Bridge"});
    QTest::newRow("cyrillic") << list({"змея"}) << QStringLiteral("Большая ЗМЕЯ спала")
                              << list({"змея"}) << list({"ЗМЕЯ"});
    QTest::newRow("greek") << list({"γάτα"}) << QStringLiteral("Μια ΓΆΤΑ, μια γάτα")
                           << list({"γάτα"}) << list({"ΓΆΤΑ", "γάτα"});
    QTest::newRow("accented latin")
        << list({"été"}) << QStringLiteral("Un ÉTÉ chaud") << list({"été"}) << list({"ÉTÉ"});
    // One character folds to one: "ß" is not "ss", so STRASSE is another word.
    QTest::newRow("sharp s") << list({"straße"}) << QStringLiteral("STRASSE oder Straße")
                             << list({"straße"}) << list({"Straße"});
    // An empty text gives no rows and the no-symbols status message.
    QTest::newRow("empty text") << list({"cat"}) << QString() << QStringList() << QStringList();
    QTest::newRow("no keyword found")
        << list({"cat"}) << QStringLiteral("a dog") << QStringList() << QStringList();
}

void TestAnalysis::findsAndMarks()
{
    QFETCH(QStringList, keywords);
    QFETCH(QString, dream);
    QFETCH(QStringList, found);
    QFETCH(QStringList, marked);
    open(keywords, dream);
    analyse();
    QStringList expectedRows;
    for (const QString& keyword : found)
        expectedRows.append(keyword + QLatin1Char('|') + keyword.toUpper() +
                            QStringLiteral(" means something"));
    // Expected rows are built in the order of `found`, e.g. "losing teeth|LOSING TEETH means
    // something" before "teeth|TEETH means something".
    QCOMPARE(rows(), expectedRows);
    QCOMPARE(boldRuns(*text->document()), marked);
    QVERIFY(m_fake.messages.shown.isEmpty());
    const QString said = m_window->statusBar()->currentMessage();
    // Without finds the message must be exact; otherwise it need only contain the count, e.g. "2"
    // for two symbols.
    QVERIFY2(found.isEmpty() ? said == QStringLiteral("No symbols found in this dream.")
                             : said.contains(QString::number(found.size())),
             qPrintable(said));
}

void TestAnalysis::chosenSymbolShowsItsMeaningAndPlace()
{
    // A meaning longer than a narrow column, so the whole text must reach the label.
    const QString meaning = QStringLiteral("A long meaning ") + QString(60, QLatin1Char('x')) +
                            QStringLiteral(" that ends here");
    addKeyword(QStringLiteral("owl"), meaning);
    QString dream;
    // 200 lines push the owl far below the first screen, so choosing it must scroll the text box.
    for (int i = 0; i < 200; ++i)
        dream += QStringLiteral("Line %1 of a long dream.\n").arg(i);
    dream += QStringLiteral("Then an Owl flew by, and another owl.");
    // The cat keyword and "A cat." give a second row, which makes owl row 1.
    open({QStringLiteral("cat")}, QStringLiteral("A cat. ") + dream);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    analyse();
    QCOMPARE(rows().size(), 2);

    auto* detail = m_window->findChild<QLabel*>(QStringLiteral("lblMeaning"));
    QVERIFY(detail);
    // No meaning is shown until a row is chosen.
    QVERIFY(detail->text().isEmpty());
    list->setCurrentItem(list->topLevelItem(1)); // owl, after cat in dictionary order
    QCOMPARE(detail->text(), QStringLiteral("owl: ") + meaning);
    // The text shows the symbol's first occurrence, selected.
    const QTextCursor at = text->textCursor();
    QCOMPARE(at.selectedText(), QStringLiteral("Owl"));
    // The first occurrence is the capitalised "Owl", not the later "owl".
    QCOMPARE(at.selectionStart(), int(text->toPlainText().indexOf(QStringLiteral("Owl"))));
    // The selected owl lies inside the viewport, and the positive scroll value shows the box had
    // to scroll to reach it.
    QVERIFY(text->cursorRect().bottom() <= text->viewport()->height());
    QVERIFY(text->verticalScrollBar()->value() > 0);

    // The meaning column takes the room a larger window gives the list.
    const int before = list->columnWidth(1);
    m_window->resize(m_window->width() + 300, m_window->height());
    // QTRY_COMPARE waits, since the resize reaches the list through events; column 1 should then
    // fill the viewport beside column 0.
    QTRY_COMPARE(list->columnWidth(1), list->viewport()->width() - list->columnWidth(0));
    QVERIFY(list->columnWidth(1) > before);
}

void TestAnalysis::resultsGoWithTheirText_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another entry shown") << QStringLiteral("show");
    QTest::newRow("editor cleared") << QStringLiteral("cancel");
    QTest::newRow("new entry started") << QStringLiteral("new");
}

// A list of meanings for another dream would be a wrong result.
void TestAnalysis::resultsGoWithTheirText()
{
    QFETCH(QString, change);
    const QString journal = m_env->path() + QStringLiteral("/data/Dreams.dll");
    // Entries are written straight into the journal before `open`, so the window lists them when
    // it starts.
    const qint64 first = TestEnvironment::addEntry(journal, 2008, 3, 14, QStringLiteral("First"),
                                                   QStringLiteral("a cat on the roof"));
    const qint64 second = TestEnvironment::addEntry(journal, 2008, 3, 15, QStringLiteral("Second"),
                                                    QStringLiteral("a cat again"));
    open({QStringLiteral("cat")}, QString());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* tree = m_window->findChild<QTreeWidget*>(QStringLiteral("tvDreams"));
    const auto click = [&](qint64 id) {
        // Journal entries are found by "~" followed by their ID; the two levels above are expanded
        // so the node has a visible rectangle to click.
        QTreeWidgetItem* node = m_window->nodeByKey(QLatin1Char('~') + QString::number(id));
        QVERIFY(node);
        node->parent()->parent()->setExpanded(true);
        node->parent()->setExpanded(true);
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(node).center());
    };
    // In the cancel case no entry is shown: a new entry is started, text typed into it, and Cancel
    // clicked later.
    if (change == QStringLiteral("cancel")) { // Cancel only ends composing
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("cmdNewJournal")),
                          Qt::LeftButton);
        text->setPlainText(QStringLiteral("a cat in a new dream"));
    } else {
        click(first);
    }
    // Ctrl+Return analyses from the text box.
    text->setFocus();
    // Ctrl+Return from the focused text box runs the same analysis as the button.
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(rows().size(), 1);
    QCOMPARE(boldRuns(*text->document()), QStringList{QStringLiteral("cat")});

    if (change == QStringLiteral("show"))
        click(second);
    else if (change == QStringLiteral("cancel"))
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                          Qt::LeftButton);
    else
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("cmdNewJournal")),
                          Qt::LeftButton);
    // After each kind of change the list, the marks and the meaning label must all be empty.
    QVERIFY(rows().isEmpty());
    QVERIFY(boldRuns(*text->document()).isEmpty());
    QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("lblMeaning"))->text().isEmpty());
}

void TestAnalysis::rowsFollowDictionaryOrderWithDuplicates()
{
    addKeyword(QStringLiteral("water"), QStringLiteral("w"));
    // Two keywords differing only in case are both listed with their own meanings; their order
    // between each other is not fixed, hence `contains` below.
    addKeyword(QStringLiteral("Cat"), QStringLiteral("first cat"));
    addKeyword(QStringLiteral("cat"), QStringLiteral("second cat"));
    addKeyword(QStringLiteral("bird"), QString());
    // The keywords are already in the dictionary, so `open` adds none.
    open({}, QStringLiteral("water, a bird and a cat"));
    analyse();
    const QStringList got = rows();
    // Four rows in dictionary order: bird, the two cats, water.
    QCOMPARE(got.size(), 4);
    QCOMPARE(got.first(), QStringLiteral("bird|")); // an empty meaning gives an empty cell
    QCOMPARE(got.last(), QStringLiteral("water|w"));
    QVERIFY(got.contains(QStringLiteral("Cat|first cat")));
    QVERIFY(got.contains(QStringLiteral("cat|second cat")));
}

void TestAnalysis::secondRunClearsOldMarksAndSeesDictionaryChanges()
{
    open({QStringLiteral("cat"), QStringLiteral("dog")}, QStringLiteral("a cat and a dog"));
    analyse();
    QCOMPARE(boldRuns(*text->document()),
             (QStringList{QStringLiteral("cat"), QStringLiteral("dog")}));
    // A second run with nothing changed gives the same list.
    analyse();
    QCOMPARE(rows().size(), 2); // the same list again

    // Another program changes the dictionary: the next run sees it and drops the old mark.
    TestEnvironment::exec(m_dictionary,
                          QStringLiteral("DELETE FROM tblKeywords WHERE Keyword = 'dog'"));
    analyse();
    QCOMPARE(boldRuns(*text->document()), QStringList{QStringLiteral("cat")});
    QCOMPARE(rows().size(), 1);
}

void TestAnalysis::matcherIsBuiltOncePerDictionary()
{
    open({QStringLiteral("cat")}, QStringLiteral("a cat"));
    analyse();
    analyse();
    text->setPlainText(QStringLiteral("another cat dream"));
    analyse();
    // Three runs, one of them after the text changed, still share one matcher; only a dictionary
    // change causes a rebuild.
    QCOMPARE(m_window->matcherBuilds(), 1);
    addKeyword(QStringLiteral("dream"), QStringLiteral("d"));
    analyse();
    QCOMPARE(m_window->matcherBuilds(), 2);
    // "dream" is now found in "another cat dream", next to cat.
    QCOMPARE(rows().size(), 2);
}

void TestAnalysis::leavesTextWholeAndSelected()
{
    const QString dream = QStringLiteral("The cat sat.\nThen the cat left.");
    open({QStringLiteral("cat")}, dream);
    QTextCursor caret = text->textCursor();
    // A caret with no selection, at position 3.
    caret.setPosition(3);
    text->setTextCursor(caret);
    analyse();
    // Marking changes only formats, so the plain text stays the same, and afterwards the whole
    // text is selected.
    QCOMPARE(text->toPlainText(), dream);
    QCOMPARE(text->textCursor().selectionStart(), 0);
    QCOMPARE(text->textCursor().selectionEnd(), dream.size());
}

void TestAnalysis::findReplaceMarksOneKeyword()
{
    open({}, QStringLiteral("cat dog cat catalogue"));
    QTextCursor selection = text->textCursor();
    // Selects "dog", positions 4 to 7.
    selection.setPosition(4);
    selection.setPosition(7, QTextCursor::KeepAnchor);
    text->setTextCursor(selection);
    // "CAT" matches both whole-word cats regardless of case but not "catalogue", and the count of
    // marks is returned.
    QCOMPARE(m_window->FindReplace(*text, QStringLiteral("CAT")), 2);
    QCOMPARE(boldRuns(*text->document()),
             (QStringList{QStringLiteral("cat"), QStringLiteral("cat")}));
    // The user's selection is put back after marking.
    QCOMPARE(text->textCursor().selectionStart(), 4);
    QCOMPARE(text->textCursor().selectionEnd(), 7);
    QCOMPARE(m_window->FindReplace(*text, QStringLiteral("bird")), 0);
}

void TestAnalysis::marksShownTextAndLaysItOutAgain_data()
{
    QTest::addColumn<QString>("dream");
    QTest::addColumn<QString>("findOnly"); // empty: the whole analysis
    QTest::addColumn<QStringList>("marked");

    // Some thousand lines in the editor, with no keyword in them.
    const QString many = QStringLiteral("then the road went on ").repeated(2000).trimmed();
    const QStringList three{QStringLiteral("Snake"), QStringLiteral("cat"), QStringLiteral("owl")};
    QTest::newRow("one long paragraph")
        << QStringLiteral("Snake %1 cat %1 an owl").arg(many) << QString() << three;
    QTest::newRow("long paragraphs")
        << QStringLiteral("Snake %1\n%1 cat\n%1 an owl").arg(many) << QString() << three;
    // An empty text must lay out and mark nothing without failing.
    QTest::newRow("empty text") << QString() << QString() << QStringList();
    // Only the last paragraph changes; the others keep the lines they have.
    QTest::newRow("one keyword in the last paragraph")
        << QStringLiteral("%1\n%1\nthe cat").arg(many) << QStringLiteral("cat")
        << QStringList{QStringLiteral("cat")};
}

void TestAnalysis::marksShownTextAndLaysItOutAgain()
{
    QFETCH(QString, dream);
    QFETCH(QString, findOnly);
    QFETCH(QStringList, marked);
    open({QStringLiteral("snake"), QStringLiteral("cat"), QStringLiteral("owl")}, dream);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The whole document is laid out before marking, so the check after it sees whether marking
    // left any paragraph unlaid.
    QVERIFY(laidOutToTheEnd(*text->document()));

    if (findOnly.isEmpty())
        analyse();
    else
        m_window->FindReplace(*text, findOnly);
    QCOMPARE(boldRuns(*text->document()), marked);
    QVERIFY(laidOutToTheEnd(*text->document()));
}

void TestAnalysis::printedAsTheBoxShowsIt_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("print") << QStringLiteral("cmdPrint");
    QTest::newRow("print preview") << QStringLiteral("mnuPreview");
}

// The marks print where the box shows them, also after text was typed in front of them.
void TestAnalysis::printedAsTheBoxShowsIt()
{
    QFETCH(QString, command);
    // Skipped rather than failed where the tool is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftohtml")).isEmpty())
        QSKIP("pdftohtml (poppler-utils, installed by scripts/setup) reads the PDF back");
    open({QStringLiteral("house"), QStringLiteral("owl")}, QStringLiteral("The owl saw a house."));
    analyse();
    QTextCursor start(text->document());
    // Inserting "Late. " with an empty format shifts every mark by 6 characters, and the print
    // must follow the marks to their new places.
    start.insertText(QStringLiteral("Late. "), QTextCharFormat());
    const QString pdf = m_env->path() + QStringLiteral("/printed.pdf");
    // The fake printer writes to this PDF and answers true to the print request.
    m_fake.printing.pdfFile = pdf;
    m_fake.printing.answer = true;
    if (command == QStringLiteral("cmdPrint"))
        QTest::mouseClick(m_window->findChild<QPushButton*>(command), Qt::LeftButton);
    else
        m_window->findChild<QAction*>(command)->trigger();
    // Cleared so no later print writes to this file.
    m_fake.printing.pdfFile.clear();

    // The text's two marks, then the heading and the keywords of the list.
    QCOMPARE(boldRunsIn(pdf), (QStringList{QStringLiteral("owl"), QStringLiteral("house"),
                                           QStringLiteral("Keywords found"),
                                           QStringLiteral("house"), QStringLiteral("owl")}));
}

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestAnalysis)
#include "tst_analysis.moc"
