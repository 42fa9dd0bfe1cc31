#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/frmMain.h"
#include "spelling/LineEditSpelling.h"
#include "spelling/Spelling.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Ranges = std::vector<SpellChecker::Range>;

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("Cannot write %s", qUtf8Printable(path));
}

} // namespace

// Spelling in the real main window: the name box's marks and corrections, the Spelling menu, and
// its choices remembered. Dictionaries come from the desktop's data folders, pointed here at
// small ones the test writes.
class TestSpellingWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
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

private:
    void open();
    void typeName(const QString& typed);
    Ranges marks() const;
    // Right-clicks the name box on the word starting at `start` and lets `choose` act on the menu.
    void rightClickName(int start, const std::function<void(QMenu&)>& choose);
    QAction* menuAction(const QString& name) const;

    std::unique_ptr<TestEnvironment> m_env;
    QString m_dictionaries;
    QByteArray m_dataDirs;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    FakePlatform m_fake;
    QLineEdit* name = nullptr;
};

void TestSpellingWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_dictionaries = m_env->path() + u"/system/hunspell"_s;
    QVERIFY(QDir().mkpath(m_dictionaries));
    writeFile(m_dictionaries + u"/en_US.aff"_s,
              "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n");
    writeFile(m_dictionaries + u"/en_US.dic"_s, "5\ndream\nover\nthe\nsea\nflying\n");
    writeFile(m_dictionaries + u"/de_DE.aff"_s, "SET UTF-8\nTRY enrstaiu\n");
    writeFile(m_dictionaries + u"/de_DE.dic"_s, "3\nTraum\nMeer\nsee\n");
    m_dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_env->path() + u"/system"_s));
    m_fake.settings.values.clear();
    m_fake.messages.shown.clear();
    // The system's language, whatever it is where the test runs, is English here.
    m_fake.settings.setValue(u"SpellingLanguage"_s, u"en_US"_s);
}

void TestSpellingWindow::cleanup()
{
    m_window.reset();
    m_db.reset();
    qputenv("XDG_DATA_DIRS", m_dataDirs);
    m_env.reset();
}

void TestSpellingWindow::open()
{
    m_window.reset();
    m_db.reset();
    m_db = std::make_unique<Databases>(m_env->freshDatabases());
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    name = m_window->findChild<QLineEdit*>(u"txtJournalName"_s);
    QVERIFY(name);
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdNewJournal"_s), Qt::LeftButton);
}

void TestSpellingWindow::typeName(const QString& typed)
{
    name->setFocus();
    QTest::keyClicks(name, typed);
}

Ranges TestSpellingWindow::marks() const
{
    const auto* spelling = name->findChild<LineEditSpelling*>();
    return spelling ? spelling->marks() : Ranges{{-1, -1}};
}

void TestSpellingWindow::rightClickName(int start, const std::function<void(QMenu&)>& choose)
{
    // A point over the word's second letter.
    QPoint at;
    for (int x = 0; x < name->width() && at.isNull(); ++x) {
        if (name->cursorPositionAt(QPoint(x, name->height() / 2)) == start + 2)
            at = QPoint(x, name->height() / 2);
    }
    QVERIFY2(!at.isNull(), "the word is not in view");
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shown = menu != nullptr;
        if (!menu)
            return;
        choose(*menu);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, name->mapToGlobal(at));
    QApplication::sendEvent(name, &event);
    QVERIFY(shown);
}

QAction* TestSpellingWindow::menuAction(const QString& objectName) const
{
    return m_window->findChild<QAction*>(objectName);
}

void TestSpellingWindow::nameMarksMisspelledWords()
{
    open();
    typeName(u"Dreem over the sea"_s);
    QCOMPARE(marks(), (Ranges{{0, 5}}));
    name->setCursorPosition(4);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, u"a"_s);
    QCOMPARE(name->text(), u"Dream over the sea"_s);
    QCOMPARE(marks(), Ranges{});
    // A shown entry's name is marked too.
    name->setText(u"Flyng"_s);
    QCOMPARE(marks(), (Ranges{{0, 5}}));
}

void TestSpellingWindow::rightClickOffersCorrections_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<Ranges>("marksAfter");
    QTest::addColumn<bool>("inWordList");
    QTest::addColumn<Ranges>("marksNextSession");

    QTest::newRow("a suggestion") << u"mnuSuggestion"_s << u"over the dream"_s << Ranges{} << false
                                  << Ranges{{9, 5}};
    QTest::newRow("Add to Dictionary")
        << u"mnuAddToDictionary"_s << u"over the dreem"_s << Ranges{} << true << Ranges{};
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
    QCOMPARE(marks(), (Ranges{{9, 5}}));

    QStringList offered;
    rightClickName(9, [&](QMenu& menu) {
        for (const QAction* action : menu.actions())
            offered.append(action->isSeparator() ? u"-"_s : action->text());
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
    QVERIFY2(offered.size() > 6, qPrintable(offered.join(u", "_s)));
    QCOMPARE(name->text(), nameAfter);
    QCOMPARE(marks(), marksAfter);
    QFile words(Spelling::defaultPersonalWordsPath());
    QCOMPARE(words.open(QIODevice::ReadOnly) && words.readAll() == "dreem\n", inWordList);
    if (choice == u"mnuSuggestion"_s) {
        // One step to undo, as if typed.
        name->undo();
        QCOMPARE(name->text(), u"over the dreem"_s);
    }

    open();
    typeName(u"over the dreem"_s);
    QCOMPARE(marks(), marksNextSession);
}

void TestSpellingWindow::rightClickOnAWordSpelledRight()
{
    open();
    typeName(u"over the dreem"_s);
    QStringList offered;
    rightClickName(0, [&](QMenu& menu) {
        for (const QAction* action : menu.actions())
            offered.append(action->objectName());
    });
    QVERIFY(!offered.isEmpty());
    QVERIFY(!offered.contains(u"mnuAddToDictionary"_s));
    QVERIFY(!offered.contains(u"mnuIgnore"_s));
}

void TestSpellingWindow::wordListThatCannotBeWrittenIsReported()
{
    QVERIFY(QDir().mkpath(Spelling::defaultPersonalWordsPath())); // a folder in its place
    open();
    typeName(u"dreem"_s);
    rightClickName(0, [](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->objectName() == u"mnuAddToDictionary"_s)
                action->trigger();
        }
    });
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
    QVERIFY(check && check->isChecked());
    check->trigger();
    QCOMPARE(marks(), Ranges{});
    QCOMPARE(m_fake.settings.value(u"CheckSpelling"_s), QVariant(false));
    rightClickName(0, [](QMenu& menu) {
        for (const QAction* action : menu.actions())
            QVERIFY(action->objectName() != u"mnuAddToDictionary"_s);
    });

    // Remembered: the next start begins with it off, and turning it on marks again.
    open();
    typeName(u"dreem"_s);
    QCOMPARE(marks(), Ranges{});
    check = menuAction(u"mnuCheckSpelling"_s);
    QVERIFY(!check->isChecked());
    check->trigger();
    QCOMPARE(marks(), (Ranges{{0, 5}}));
    QCOMPARE(m_fake.settings.value(u"CheckSpelling"_s), QVariant(true));
}

void TestSpellingWindow::languageIsChosenAndRemembered()
{
    open();
    typeName(u"Traum over"_s);
    QCOMPARE(marks(), (Ranges{{0, 5}}));
    auto* languages = m_window->findChild<QMenu*>(u"mnuSpellingLanguage"_s);
    QVERIFY(languages);
    QStringList listed;
    for (const QAction* action : languages->actions())
        listed.append(action->isSeparator() ? u"-"_s : action->text());
    const std::optional<SpellDictionary> system = SpellDictionaries::forLocale(
        SpellDictionaries::installed({m_dictionaries}), QLocale::system());
    QCOMPARE(listed, (QStringList{u"&System Language: "_s + system->displayName(), u"-"_s,
                                  u"German (Germany)"_s, u"English (United States)"_s}));
    QVERIFY(menuAction(u"mnuLanguage(en_US)"_s)->isChecked());

    menuAction(u"mnuLanguage(de_DE)"_s)->trigger();
    QCOMPARE(marks(), (Ranges{{6, 4}}));
    QCOMPARE(m_fake.settings.value(u"SpellingLanguage"_s), QVariant(u"de_DE"_s));

    open();
    typeName(u"Traum over"_s);
    QCOMPARE(marks(), (Ranges{{6, 4}}));
    QVERIFY(menuAction(u"mnuLanguage(de_DE)"_s)->isChecked());
    // Back to the system's language.
    menuAction(u"mnuSystemLanguage"_s)->trigger();
    QCOMPARE(m_fake.settings.value(u"SpellingLanguage"_s), QVariant(QString()));
    const Ranges expected = system->name == u"de_DE"_s ? Ranges{{6, 4}} : Ranges{{0, 5}};
    QCOMPARE(marks(), expected);
}

void TestSpellingWindow::noDictionaryNoMarksNoError()
{
    QVERIFY(QDir(m_dictionaries).removeRecursively());
    open();
    typeName(u"dreem over teh sea"_s);
    QCOMPARE(marks(), Ranges{});
    QVERIFY(m_fake.messages.shown.isEmpty());
    QAction* none = menuAction(u"mnuNoDictionaries"_s);
    QVERIFY(none && !none->isEnabled());
    rightClickName(0, [](QMenu& menu) { QVERIFY(!menu.actions().isEmpty()); });
}

QTEST_MAIN(TestSpellingWindow)
#include "tst_spellingwindow.moc"
