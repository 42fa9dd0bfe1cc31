/*
 * Tests the spelling checker and its dictionary lookup against small hunspell dictionaries that
 * init writes into a fresh folder before each test: an English one in UTF-8 and a German one in an
 * 8-bit encoding. SpellDictionaries finds complete .aff and .dic pairs in folders and picks one
 * for a locale, and english() chains the two to build a SpellChecker with a personal word file.
 * The tests then check misspelled ranges, given as start and length, as well as the word at a
 * position, suggestions, personal and ignored words, and the errors an unusable dictionary raises.
 */
#include "fakes/TestEnvironment.h"
#include "spelling/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Ranges = std::vector<SpellChecker::Range>;

// Writes "<folder>/<name>.aff" and ".dic" (either left out when empty), in the bytes given.
void writeDictionary(const QString& folder, const QString& name, const QByteArray& affix,
                     const QByteArray& words)
{
    // Makes the folder first; failing to make it or to write either file ends the run.
    if (!QDir().mkpath(folder))
        qFatal("Cannot make %s", qUtf8Printable(folder));
    for (const auto& [suffix, content] :
         {std::pair{u".aff"_s, affix}, std::pair{u".dic"_s, words}}) {
        // An empty content leaves that file out, which lets the tests make incomplete pairs.
        if (content.isEmpty())
            continue;
        QFile file(folder + QLatin1Char('/') + name + suffix);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("Cannot write %s", qUtf8Printable(file.fileName()));
    }
}

// A small English dictionary, in UTF-8 with the curly apostrophe read as a straight one, as
// Debian's own has it.
const QByteArray englishAffix = "SET UTF-8\n"
                                "TRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n"
                                "ICONV 1\n"
                                "ICONV \xe2\x80\x99 '\n"
                                "WORDCHARS '\n";
// The leading 8 is the word count; the list lacks "and" and "see", which the tests expect to be
// flagged.
const QByteArray englishWords = "8\ndream\nwater\nnight\nover\nthe\nsea\ndon't\nI\n";
// A German one in the 8-bit encoding many older dictionaries use.
const QByteArray germanAffix = "SET ISO8859-1\n"
                               "TRY esijanrtolcdugmphbfvkwqxyz\xe4\xf6\xfc\xdf\n";
// The literal is split right after the escape, so the letter that follows is not read as one more
// hex digit of it.
const QByteArray germanWords = "2\nM\xfcller\nStra\xdf"
                               "e\n";

} // namespace

// Lets Range be held in a QVariant, as QTest's data columns need.
Q_DECLARE_METATYPE(SpellChecker::Range)

// The spelling checker over hunspell, its dictionaries and the user's own words, without a window.
class TestSpelling final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void installedDictionaries();
    void dictionariesOfTheDesktopsDataFolders();
    void dictionaryForLocale_data();
    void dictionaryForLocale();
    void displayNames_data();
    void displayNames();
    void misspelledWords_data();
    void misspelledWords();
    void wordAtAPosition_data();
    void wordAtAPosition();
    void suggestions();
    void personalWordsAreKept();
    void personalWordsThatCannotBeWritten();
    void ignoredWordsLastTheSession();
    void eightBitDictionary();
    void unusableDictionary_data();
    void unusableDictionary();

private:
    std::unique_ptr<SpellChecker> english(const QString& personal = QString()) const;

    // Owns the temporary folder; init makes a new one for each test.
    std::unique_ptr<TestEnvironment> m_env;
    // The hunspell folder where init writes en_US and de_DE.
    QString m_folder;
};

void TestSpelling::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_folder = m_env->path() + u"/hunspell"_s;
    // Both dictionaries are rewritten into the new folder before each test, so one test's changes
    // do not reach the next.
    writeDictionary(m_folder, u"en_US"_s, englishAffix, englishWords);
    writeDictionary(m_folder, u"de_DE"_s, germanAffix, germanWords);
}

void TestSpelling::cleanup()
{
    m_env.reset();
}

// Goes through the same lookup the program uses, listing installed dictionaries and choosing one
// for US English, so a fault there ends each test that calls this.
std::unique_ptr<SpellChecker> TestSpelling::english(const QString& personal) const
{
    const auto found = SpellDictionaries::forLocale(
        SpellDictionaries::installed({m_folder}), QLocale(QLocale::English, QLocale::UnitedStates));
    if (!found)
        qFatal("The English test dictionary is missing");
    // An empty personal path falls back to a file in the environment's data folder.
    return std::make_unique<SpellChecker>(
        *found, personal.isEmpty() ? m_env->path() + u"/data/personal-words.txt"_s : personal);
}

void TestSpelling::installedDictionaries()
{
    const QString other = m_env->path() + u"/other"_s;
    // Half pairs, and a name already found in an earlier folder, must not appear in the result.
    writeDictionary(m_folder, u"fr_FR"_s, "SET UTF-8\n", {});   // no word list
    writeDictionary(m_folder, u"it_IT"_s, {}, "1\nsogno\n");    // no affix file
    writeDictionary(other, u"en_US"_s, englishAffix, "1\nx\n"); // the first folder's wins
    writeDictionary(other, u"pt_BR"_s, "SET UTF-8\n", "1\nsonho\n");

    // Folders are searched in the order given, so m_folder's en_US shadows the one in other.
    const QList<SpellDictionary> found = SpellDictionaries::installed({m_folder, other});
    QCOMPARE(found, (QList<SpellDictionary>{
                        {u"de_DE"_s, m_folder + u"/de_DE.aff"_s, m_folder + u"/de_DE.dic"_s},
                        {u"en_US"_s, m_folder + u"/en_US.aff"_s, m_folder + u"/en_US.dic"_s},
                        {u"pt_BR"_s, other + u"/pt_BR.aff"_s, other + u"/pt_BR.dic"_s}}));
    // A folder that does not exist gives an empty list, not an error.
    QVERIFY(SpellDictionaries::installed({m_env->path() + u"/nowhere"_s}).isEmpty());
}

void TestSpelling::dictionariesOfTheDesktopsDataFolders()
{
    // The user's own data folder first, then the system's.
    const QString user = qEnvironmentVariable("XDG_DATA_HOME") + u"/hunspell"_s;
    const QString system = m_env->path() + u"/system"_s;
    writeDictionary(user, u"en_GB"_s, englishAffix, englishWords);
    writeDictionary(system + u"/hunspell"_s, u"en_US"_s, englishAffix, englishWords);
    // XDG_DATA_DIRS is changed just for the call and restored before the comparison, so a failed
    // check leaves it as it was for later tests.
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
    const QStringList folders = SpellDictionaries::defaultFolders();
    qputenv("XDG_DATA_DIRS", dirs);
    // The user's folder comes first, then the system folder with /hunspell appended.
    QCOMPARE(folders, (QStringList{user, system + u"/hunspell"_s}));
}

void TestSpelling::dictionaryForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("language and country") << u"en_US"_s << u"en_US"_s;
    // Same language, another country: en_GB, the first en_ name in the list, wins over en_US.
    QTest::newRow("another country, first by name") << u"en_AU"_s << u"en_GB"_s;
    QTest::newRow("German in Austria") << u"de_AT"_s << u"de_DE"_s;
    QTest::newRow("Portuguese in Portugal") << u"pt_PT"_s << u"pt_BR"_s;
    // A language with no dictionary gets none.
    QTest::newRow("no dictionary for the language") << u"fr_FR"_s << QString();
    // The C locale is expected to get en_US.
    QTest::newRow("the C locale") << u"C"_s << u"en_US"_s;
}

void TestSpelling::dictionaryForLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, chosen);
    QList<SpellDictionary> installed;
    for (const QString& name : {u"de_DE"_s, u"en_GB"_s, u"en_US"_s, u"pt_BR"_s})
        installed.append({name, name + u".aff"_s, name + u".dic"_s});
    const std::optional<SpellDictionary> found =
        SpellDictionaries::forLocale(installed, QLocale(locale));
    QCOMPARE(found ? found->name : QString(), chosen);
    // An empty list of installed dictionaries gives nothing, for any locale.
    QVERIFY(!SpellDictionaries::forLocale({}, QLocale(locale)));
}

void TestSpelling::displayNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("language and country") << u"en_US"_s << u"English (United States)"_s;
    QTest::newRow("language only") << u"de"_s << u"German"_s;
    // The variant after the hyphen is left out of the shown name.
    QTest::newRow("a variant") << u"ca_ES-valencia"_s << u"Catalan (Spain)"_s;
    // An unknown code is shown as it is.
    QTest::newRow("unknown language") << u"xq_QQ"_s << u"xq_QQ"_s;
}

void TestSpelling::displayNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE((SpellDictionary{name, {}, {}}.displayName()), shown);
}

void TestSpelling::misspelledWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Ranges>("misspelled");

    QTest::newRow("all known") << u"I dream over the sea"_s << Ranges{};
    QTest::newRow("two wrong") << u"I dreem over the see"_s << Ranges{{2, 5}, {17, 3}};
    QTest::newRow("capitals as the dictionary allows")
        << u"Dream over THE SEA, Night"_s << Ranges{};
    // Both apostrophes match the listed word, so only "dont" at 20 is flagged.
    QTest::newRow("apostrophes, straight and curly")
        << u"I don't, I don\u2019t, I dont"_s << Ranges{{20, 4}};
    // A word with a digit is skipped, so "3am" and "2nd" are not flagged.
    QTest::newRow("words with digits are left alone") << u"3am 2nd 1980 dream"_s << Ranges{};
    // Quotes, the dot and the brackets bound each word: "watr" starts at 1 and "nigth" at 9.
    QTest::newRow("punctuation is no part of the word")
        << u"\"watr.\" (nigth)"_s << Ranges{{1, 4}, {9, 5}};
    QTest::newRow("letters beyond ASCII") << u"na\u00efve dream"_s << Ranges{{0, 5}};
    // Newline, tab and CR LF all separate words: "dreem" starts at 5.
    QTest::newRow("lines and tabs") << u"sea\n\tdreem\r\nwater"_s << Ranges{{5, 5}};
    QTest::newRow("nothing") << QString() << Ranges{};
}

void TestSpelling::misspelledWords()
{
    QFETCH(QString, text);
    QFETCH(Ranges, misspelled);
    QCOMPARE(english()->misspelled(text), misspelled);
}

void TestSpelling::wordAtAPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<std::optional<SpellChecker::Range>>("word");

    using Word = std::optional<SpellChecker::Range>;
    QTest::newRow("inside") << u"I dreem over"_s << 4 << Word({2, 5});
    QTest::newRow("at its start") << u"I dreem over"_s << 2 << Word({2, 5});
    QTest::newRow("at its end") << u"I dreem over"_s << 7 << Word({2, 5});
    // Position 4 has blanks on both sides, so there is no word.
    QTest::newRow("between blanks") << u"sea   dream"_s << 4 << Word();
    // Position 4 is inside "3am", which is skipped for its digit.
    QTest::newRow("a number") << u"at 3am"_s << 4 << Word();
    QTest::newRow("empty") << QString() << 0 << Word();
}

void TestSpelling::wordAtAPosition()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(std::optional<SpellChecker::Range>, word);
    QCOMPARE(SpellChecker::wordAt(text, position), word);
}

void TestSpelling::suggestions()
{
    const auto checker = english();
    // On failure, the suggestions are printed.
    QVERIFY2(checker->suggestions(u"watr"_s).contains(u"water"_s),
             qPrintable(checker->suggestions(u"watr"_s).join(u", "_s)));
    QVERIFY(checker->suggestions(u"nigth"_s).contains(u"night"_s));
}

void TestSpelling::personalWordsAreKept()
{
    // In a folder not made yet, as on a first start.
    const QString path = m_env->path() + u"/data/velloran/personal-words.txt"_s;
    {
        // The file's folder does not exist yet, so adding the first word must make it.
        const auto checker = english(path);
        QVERIFY(!checker->isCorrect(u"Velloran"_s));
        QString error;
        QVERIFY(checker->addToDictionary(u"Velloran"_s, &error));
        QVERIFY(checker->addToDictionary(u"Zorblat"_s, &error));
        QVERIFY(checker->addToDictionary(u"Velloran"_s, &error)); // once is enough
        QCOMPARE(error, QString());
        QVERIFY(checker->isCorrect(u"Velloran"_s));
    }
    // The checker is destroyed before the file is read, and the file holds each word once, in the
    // order added.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Velloran\nZorblat\n"));
    // A later session knows them, in any dictionary, and as hunspell's own words.
    const auto later = english(path);
    // Only "and", missing from the dictionary, is flagged, at 9.
    QCOMPARE(later->misspelled(u"Velloran and Zorblat"_s), (Ranges{{9, 3}}));
}

void TestSpelling::personalWordsThatCannotBeWritten()
{
    const QString path = m_env->path() + u"/blocked"_s;
    QVERIFY(QDir().mkpath(path)); // a folder where the file should be
    const auto checker = english(path);
    QString error;
    // The write fails, and the error names both the path and the word.
    QVERIFY(!checker->addToDictionary(u"Velloran"_s, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(u"Velloran"_s), qPrintable(error));
    // Accepted for this session all the same.
    QVERIFY(checker->isCorrect(u"Velloran"_s));
}

void TestSpelling::ignoredWordsLastTheSession()
{
    const auto checker = english();
    // Ignoring matches the form given, so the capitalised "Dreem" at 6 stays wrong.
    checker->ignore(u"dreem"_s);
    QVERIFY(checker->isCorrect(u"dreem"_s));
    QCOMPARE(checker->misspelled(u"dreem Dreem"_s), (Ranges{{6, 5}}));
    // A new checker does not know the ignored word.
    QVERIFY(!english()->isCorrect(u"dreem"_s));
}

void TestSpelling::eightBitDictionary()
{
    const QString path = m_env->path() + u"/words.txt"_s;
    // Here installed() lists de_DE first, so first() is the German dictionary, as the next line
    // checks.
    const SpellChecker checker(SpellDictionaries::installed({m_folder}).first(), path);
    QCOMPARE(checker.dictionary().name, u"de_DE"_s);
    // Words beyond ASCII must be found in the 8-bit dictionary.
    QVERIFY(checker.isCorrect(u"M\u00fcller"_s));
    QVERIFY(checker.isCorrect(u"Stra\u00dfe"_s));
    // The ASCII spelling is wrong, yet the dictionary's word is suggested for it.
    QVERIFY(!checker.isCorrect(u"Muller"_s));
    QVERIFY(checker.suggestions(u"Muller"_s).contains(u"M\u00fcller"_s));
    // A word the dictionary's encoding cannot hold is not in it, and has no suggestions.
    QCOMPARE(checker.misspelled(u"\u03a9mega M\u00fcller"_s), (Ranges{{0, 5}}));
    QCOMPARE(checker.suggestions(u"\u03a9mega"_s), QStringList());
}

void TestSpelling::unusableDictionary_data()
{
    // Each row names the dictionary's defect and a word its error message must contain.
    QTest::addColumn<QByteArray>("affix");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no affix file") << QByteArray() << u"cannot be read"_s;
    QTest::newRow("unknown encoding") << QByteArray("SET X-NO-SUCH-CODE\n") << u"encoding"_s;
}

void TestSpelling::unusableDictionary()
{
    QFETCH(QByteArray, affix);
    QFETCH(QString, reason);
    const QString folder = m_env->path() + u"/broken"_s;
    // The word list is valid, and only the affix file differs between rows.
    writeDictionary(folder, u"xx_XX"_s, affix, "1\nword\n");
    const SpellDictionary dictionary{u"xx_XX"_s, folder + u"/xx_XX.aff"_s,
                                     folder + u"/xx_XX.dic"_s};
    // Building the checker must throw SpellingError; reaching the next line fails the test.
    try {
        SpellChecker checker(dictionary, m_env->path() + u"/words.txt"_s);
        QFAIL("no error");
    } catch (const SpellingError& error) {
        // The message gives the reason and the dictionary's name.
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"xx_XX"_s), qPrintable(error.message()));
    }
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSpelling)
#include "tst_spelling.moc"
