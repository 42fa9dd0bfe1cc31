/*
 * Qt Test suite for KeywordMatcher, which finds every dictionary keyword in a text and returns
 * KeywordMatch records of keyword index, start and length in UTF-16 units of the original text.
 * The tests pin its rules: a match must not have a word character on either side, letter case is
 * ignored through one-for-one folding, composed and decomposed accents match, and separators
 * inside or at the edges of a keyword must appear in the text exactly. Occurrences of one keyword
 * never overlap, and results sort by start and then keyword index. A final test compares it with a
 * plain keyword-by-keyword search over random input.
 */
#include "interpretation/KeywordMatcher.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Renders matches as "keyword@start+length", space-separated, to keep expectations readable.
QString render(const QStringList& keywords, const std::vector<KeywordMatch>& matches)
{
    // Each match is shown with its keyword's text. keywords.value returns "#?" for an index
    // outside the list, so a bad index shows up in the failure message instead of crashing.
    QStringList parts;
    for (const KeywordMatch& m : matches)
        parts.append(
            u"%1@%2+%3"_s.arg(keywords.value(m.keyword, u"#?"_s)).arg(m.start).arg(m.length));
    return parts.join(u' ');
}

QString find(const QStringList& keywords, const QString& text)
{
    return render(keywords, KeywordMatcher(keywords).findAll(text));
}

} // namespace

// Lets QCOMPARE show both sides when match lists differ.
char* toString(const std::vector<KeywordMatch>& matches)
{
    QStringList parts;
    for (const KeywordMatch& m : matches)
        parts.append(u"%1@%2+%3"_s.arg(m.keyword).arg(m.start).arg(m.length));
    return QTest::toString(parts.join(u' '));
}

class TestKeywordMatcher final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsWholeWords_data();
    void findsWholeWords();
    void ignoresLetterCase_data();
    void ignoresLetterCase();
    void phrasesNeedTheSameSeparators_data();
    void phrasesNeedTheSameSeparators();
    void outerSeparatorsOfAKeywordMustMatch_data();
    void outerSeparatorsOfAKeywordMustMatch();
    void occurrencesOfOneKeywordNeverOverlap_data();
    void occurrencesOfOneKeywordNeverOverlap();
    void sortsByStartThenKeyword_data();
    void sortsByStartThenKeyword();
    void positionsAreUtf16UnitsOfTheText_data();
    void positionsAreUtf16UnitsOfTheText();
    void keywordsWithoutWordsNeverMatch();
    void duplicatesReportEveryIndex();
    void reusedMatcherGivesTheSameResults();
    void copySharesTheIndex();
    void defaultMatcherFindsNothing();
    void wordCharacters_data();
    void wordCharacters();
    void foldsThatChangeLengthAreNotApplied_data();
    void foldsThatChangeLengthAreNotApplied();
    void foldingKeepsEveryCodePointsLength();
    void agreesWithKeywordByKeywordSearch();
};

void TestKeywordMatcher::findsWholeWords_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A worked case: "cat, cat and cat" gives starts 0, 5 and 13. Apostrophe, comma, parentheses,
    // hyphen and underscore end a word, while letters, digits and a superscript two continue it.
    const QStringList cat{u"cat"_s};
    QTest::newRow("whole text") << cat << u"cat"_s << u"cat@0+3"_s;
    QTest::newRow("start and end")
        << QStringList{u"dream"_s} << u"dream of a dream"_s << u"dream@0+5 dream@11+5"_s;
    QTest::newRow("three occurrences")
        << cat << u"cat, cat and cat"_s << u"cat@0+3 cat@5+3 cat@13+3"_s;
    QTest::newRow("apostrophe") << cat << u"the cat's tail"_s << u"cat@4+3"_s;
    QTest::newRow("comma") << cat << u"a cat, a dog"_s << u"cat@2+3"_s;
    QTest::newRow("parentheses") << cat << u"(cat)"_s << u"cat@1+3"_s;
    QTest::newRow("hyphen") << cat << u"tom-cat"_s << u"cat@4+3"_s;
    QTest::newRow("underscore") << cat << u"cat_nap"_s << u"cat@0+3"_s;
    QTest::newRow("longer word") << cat << u"catalogue"_s << QString();
    QTest::newRow("compound") << cat << u"tomcat"_s << QString();
    QTest::newRow("plural") << cat << u"cats"_s << QString();
    QTest::newRow("digit") << cat << u"cat9"_s << QString();
    QTest::newRow("superscript digit") << cat << u"cat²"_s << QString();
    QTest::newRow("combining mark continues the word")
        << QStringList{u"cafe"_s} << u"cafe\u0301"_s << QString();
    QTest::newRow("keyword with combining mark")
        << QStringList{u"cafe\u0301"_s} << u"CAFE\u0301 noir"_s << u"cafe\u0301@0+5"_s;
    // red, red cat and red cat sleeps all match at 0; red dog does not, since the text goes on
    // with cat.
    QTest::newRow("shared first word")
        << QStringList{u"red"_s, u"red cat"_s, u"red dog"_s, u"red cat sleeps"_s}
        << u"red cat sleeps"_s << u"red@0+3 red cat@0+7 red cat sleeps@0+14"_s;
    // An accent typed as part of its letter or after it is the same; the positions are those
    // of the text as written.
    QTest::newRow("composed keyword, decomposed text")
        << QStringList{u"caf\u00e9"_s} << u"a cafe\u0301 noir"_s << u"caf\u00e9@2+5"_s;
    // The text spells É as one unit, so the match is four units long; the composed-keyword case
    // above is five, because e and its accent are two units in the text.
    QTest::newRow("decomposed keyword, composed text")
        << QStringList{u"cafe\u0301"_s} << u"a CAF\u00c9 noir"_s << u"cafe\u0301@2+4"_s;
    // The decomposed phrase takes 15 units: crème is 6, the blank 1, brûlée 8. So noir starts at 4
    // + 15 + 2 = 21.
    QTest::newRow("decomposed inside a phrase")
        << QStringList{u"cr\u00e8me br\u00fbl\u00e9e"_s, u"noir"_s}
        << u"une cre\u0300me bru\u0302le\u0301e, noir"_s
        << u"cr\u00e8me br\u00fbl\u00e9e@4+15 noir@21+4"_s;
    // The text puts dot below and circumflex after e in an order unlike the single character, and
    // still matches, three units long.
    QTest::newRow("marks in another order")
        << QStringList{u"\u1ec7"_s} << u"x e\u0323\u0302 y"_s << u"\u1ec7@2+3"_s;
    // Two decomposed é's take five units and ", " two more, so cat is at 7: positions count the
    // text as written.
    QTest::newRow("after a decomposed letter, later words keep their place")
        << cat << u"e\u0301te\u0301, cat"_s << u"cat@7+3"_s;
    QTest::newRow("decomposed non-Latin word")
        << QStringList{u"\u0439\u043e\u0434"_s} << u"\u2014\u0438\u0306\u043e\u0434\u2014"_s
        << u"\u0439\u043e\u0434@1+4"_s;
}

void TestKeywordMatcher::findsWholeWords()
{
    QFETCH(QStringList, keywords);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(find(keywords, text), expected);
}

void TestKeywordMatcher::ignoresLetterCase_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("text");

    QTest::newRow("capitalised") << u"snake"_s << u"Snake"_s;
    QTest::newRow("upper case") << u"snake"_s << u"SNAKE"_s;
    QTest::newRow("upper-case keyword") << u"SNAKE"_s << u"snake"_s;
    QTest::newRow("accented") << u"été"_s << u"ÉTÉ"_s;
    QTest::newRow("greek") << u"φίδι"_s << u"ΦΊΔΙ"_s;
    QTest::newRow("greek final sigma") << u"ΟΔΟΣ"_s << u"οδο\u03C2"_s;
    QTest::newRow("cyrillic") << u"змея"_s << u"ЗМЕЯ"_s;
    QTest::newRow("sharp s") << u"straße"_s << u"STRAẞE"_s;
    QTest::newRow("phrase") << u"Losing Teeth"_s << u"losing TEETH"_s;
    QTest::newRow("deseret") << u"\U00010428x"_s << u"\U00010400X"_s;
}

void TestKeywordMatcher::ignoresLetterCase()
{
    QFETCH(QString, keyword);
    QFETCH(QString, text);
    // The one keyword matches the whole text at 0, whatever its length in UTF-16 units.
    const std::vector<KeywordMatch> expected{{0, 0, text.size()}};
    QCOMPARE(KeywordMatcher({keyword}).findAll(text), expected);
}

void TestKeywordMatcher::phrasesNeedTheSameSeparators_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    QTest::newRow("same blank") << u"losing teeth"_s << u"Losing teeth again"_s << true;
    QTest::newRow("two blanks") << u"losing teeth"_s << u"losing  teeth"_s << false;
    QTest::newRow("line break") << u"losing teeth"_s << u"losing\nteeth"_s << false;
    QTest::newRow("other separator") << u"losing teeth"_s << u"losing-teeth"_s << false;
    QTest::newRow("last word longer") << u"losing teeth"_s << u"losing teethe"_s << false;
    QTest::newRow("first word longer") << u"losing teeth"_s << u"closing teeth"_s << false;
    QTest::newRow("first word only") << u"losing teeth"_s << u"losing"_s << false;
    QTest::newRow("apostrophe") << u"o'clock"_s << u"at ten o'clock"_s << true;
    QTest::newRow("apostrophe missing") << u"o'clock"_s << u"o clock"_s << false;
    QTest::newRow("hyphen") << u"black-cat"_s << u"a Black-Cat."_s << true;
    QTest::newRow("three words") << u"fall from height"_s << u"I fall from height!"_s << true;
    QTest::newRow("three words, one differs")
        << u"fall from height"_s << u"fall from heights"_s << false;
}

void TestKeywordMatcher::phrasesNeedTheSameSeparators()
{
    QFETCH(QString, keyword);
    QFETCH(QString, text);
    QFETCH(bool, found);
    // A separator inside a phrase must be the same character and count in the text; any other gap,
    // or a longer word at either end, gives no match.
    QCOMPARE(KeywordMatcher({keyword}).findAll(text).size(), std::size_t(found ? 1 : 0));
}

void TestKeywordMatcher::outerSeparatorsOfAKeywordMustMatch_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("percent") << u"100%"_s << u"I was 100% sure"_s << u"100%@6+4"_s;
    QTest::newRow("percent at end") << u"100%"_s << u"sure: 100%"_s << u"100%@6+4"_s;
    QTest::newRow("percent inside number") << u"100%"_s << u"2100% sure"_s << QString();
    QTest::newRow("percent before word") << u"100%"_s << u"100%x"_s << QString();
    QTest::newRow("percent missing") << u"100%"_s << u"100 %"_s << QString();
    QTest::newRow("parentheses") << u"(cat)"_s << u"a (CAT) b"_s << u"(cat)@2+5"_s;
    QTest::newRow("parentheses after word") << u"(cat)"_s << u"x(cat)"_s << QString();
    QTest::newRow("parentheses before word") << u"(cat)"_s << u"(cat)s"_s << QString();
    QTest::newRow("parentheses after separator") << u"(cat)"_s << u"-(cat)-"_s << u"(cat)@1+5"_s;
    // The rule is checked around the keyword's whole span, separators included. " cat" matches in
    // "a. cat" since "." is not a word character before the blank. It does not match in "a cat",
    // where "a" is.
    QTest::newRow("leading blank") << u" cat"_s << u"a. cat"_s << u" cat@2+4"_s;
    QTest::newRow("leading blank after word") << u" cat"_s << u"a cat"_s << QString();
    QTest::newRow("leading blank at start") << u" cat"_s << u" cat"_s << u" cat@0+4"_s;
    // Two blanks before cat: the keyword takes the second, at 2, since only a blank, not a word
    // character, precedes it.
    QTest::newRow("leading blank after blank") << u" cat"_s << u"x  cat"_s << u" cat@2+4"_s;
    QTest::newRow("leading blank missing") << u" cat"_s << u"cat"_s << QString();
    QTest::newRow("other separator before") << u" cat"_s << u"a.cat"_s << QString();
    QTest::newRow("trailing blank") << u"cat "_s << u"cat ."_s << u"cat @0+4"_s;
    QTest::newRow("trailing blank before word") << u"cat "_s << u"cat nap"_s << QString();
    // A keyword's trailing separator is required, so the text must have it.
    QTest::newRow("trailing blank at end") << u"cat "_s << u"cat"_s << QString();
}

void TestKeywordMatcher::outerSeparatorsOfAKeywordMustMatch()
{
    QFETCH(QString, keyword);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(find({keyword}, text), expected);
}

void TestKeywordMatcher::occurrencesOfOneKeywordNeverOverlap_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QStringList laLa{u"la la"_s};
    // Only one match in three la's: a second at 3 would share a word with the first. Four la's
    // give 0 and 6.
    QTest::newRow("three words, one match") << laLa << u"la la la"_s << u"la la@0+5"_s;
    QTest::newRow("four words, two matches")
        << laLa << u"la la la la"_s << u"la la@0+5 la la@6+5"_s;
    // The second --cat-- would start at 6, before the first ends at 7, so it is dropped.
    QTest::newRow("shared separators")
        << QStringList{u"--cat--"_s} << u"--cat---cat--"_s << u"--cat--@0+7"_s;
    QTest::newRow("adjacent") << QStringList{u"(cat)"_s} << u"(cat)(cat)"_s
                              << u"(cat)@0+5 (cat)@5+5"_s;
    // Overlap is forbidden only within one keyword: cat at 8 is reported inside black cat.
    QTest::newRow("different keywords overlap")
        << QStringList{u"black cat"_s, u"cat"_s} << u"a black cat"_s << u"black cat@2+9 cat@8+3"_s;
    QTest::newRow("phrases overlap")
        << QStringList{u"la la"_s, u"la la la"_s} << u"la la la"_s << u"la la@0+5 la la la@0+8"_s;
}

void TestKeywordMatcher::occurrencesOfOneKeywordNeverOverlap()
{
    QFETCH(QStringList, keywords);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(find(keywords, text), expected);
}

void TestKeywordMatcher::sortsByStartThenKeyword_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("later keyword first in text")
        << QStringList{u"cat"_s, u"black"_s} << u"black cat"_s << u"black@0+5 cat@6+3"_s;
    // At the same start the lower keyword index comes first, whatever the lengths.
    QTest::newRow("same start, phrase first") << QStringList{u"black cat"_s, u"black"_s}
                                              << u"black cat"_s << u"black cat@0+9 black@0+5"_s;
    QTest::newRow("same start, word first") << QStringList{u"black"_s, u"black cat"_s}
                                            << u"black cat"_s << u"black@0+5 black cat@0+9"_s;
    QTest::newRow("leading punctuation starts earlier")
        << QStringList{u"cat"_s, u"(cat)"_s} << u"(cat)"_s << u"(cat)@0+5 cat@1+3"_s;
    QTest::newRow("phrase between words") << QStringList{u"dog"_s, u"big cat"_s, u"cat"_s}
                                          << u"big cat, dog"_s << u"big cat@0+7 cat@4+3 dog@9+3"_s;
}

void TestKeywordMatcher::sortsByStartThenKeyword()
{
    QFETCH(QStringList, keywords);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(find(keywords, text), expected);
}

void TestKeywordMatcher::positionsAreUtf16UnitsOfTheText_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QStringList cat{u"cat"_s};
    // The cat emoji is one code point but two UTF-16 units, so after it and a blank cat starts at
    // 3.
    QTest::newRow("after emoji") << cat << u"\U0001F408 cat"_s << u"cat@3+3"_s;
    QTest::newRow("emoji separates words") << cat << u"\U0001F408cat\U0001F408"_s << u"cat@2+3"_s;
    // The Deseret capital is a letter, so it continues the word and cat is not whole.
    QTest::newRow("supplementary letter continues the word")
        << cat << u"\U00010400cat"_s << QString();
    // Text: two units, a blank, then A at 3. The keyword's lower-case Deseret letter matches the
    // capital, and the span is A, two units, B: length 4.
    QTest::newRow("supplementary letter in keyword")
        << QStringList{u"a\U00010428b"_s} << u"\U00010400 A\U00010400B."_s << u"a\U00010428b@3+4"_s;
    QTest::newRow("phrase after supplementary letters")
        << QStringList{u"black cat"_s} << u"\U00010400\U00010401 Black cat"_s << u"black cat@5+9"_s;
    QTest::newRow("after combining mark") << cat << u"e\u0301 cat"_s << u"cat@3+3"_s;
    // A lone surrogate is not a word character, so cat right after it counts as whole.
    QTest::newRow("lone surrogate separates") << cat
                                              << u"\xD800"
                                                 "cat"_s
                                              << u"cat@1+3"_s;
}

void TestKeywordMatcher::positionsAreUtf16UnitsOfTheText()
{
    QFETCH(QStringList, keywords);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(find(keywords, text), expected);
}

void TestKeywordMatcher::keywordsWithoutWordsNeverMatch()
{
    // Null, empty, "...", " " and "%" have no word character and never match, even where "..." and
    // "%" appear in the text.
    const QStringList keywords{QString(), u""_s, u"..."_s, u" "_s, u"%"_s, u"cat"_s};
    const KeywordMatcher matcher(keywords);
    // Only cat, index 5, at 5 after "..." and two blanks.
    const std::vector<KeywordMatch> expected{{5, 5, 3}};
    QCOMPARE(matcher.findAll(u"...  cat % "), expected);
}

void TestKeywordMatcher::duplicatesReportEveryIndex()
{
    const KeywordMatcher matcher({u"cat"_s, u"dog"_s, u"Cat"_s, u"cat"_s});
    // cat, Cat and cat at indexes 0, 2 and 3 each report the same match; dog at 1 does not.
    const std::vector<KeywordMatch> expected{{0, 2, 3}, {2, 2, 3}, {3, 2, 3}};
    QCOMPARE(matcher.findAll(u"a CAT"), expected);
}

void TestKeywordMatcher::reusedMatcherGivesTheSameResults()
{
    const QStringList keywords{u"la la"_s, u"-cat-"_s, u"cat"_s};
    const KeywordMatcher matcher(keywords);
    const QString first = u"la la la -cat-"_s;
    const QString second = u"-cat- la la"_s;
    const QString expectedFirst = u"la la@0+5 -cat-@9+5 cat@10+3"_s;
    QCOMPARE(render(keywords, matcher.findAll(first)), expectedFirst);
    // A second text in between must leave no state that changes the first text's result.
    QCOMPARE(render(keywords, matcher.findAll(second)), u"-cat-@0+5 cat@1+3 la la@6+5"_s);
    QCOMPARE(render(keywords, matcher.findAll(first)), expectedFirst);
}

void TestKeywordMatcher::copySharesTheIndex()
{
    auto original = std::make_unique<KeywordMatcher>(QStringList{u"black cat"_s, u"cat"_s});
    // The copy is used after the original is destroyed, so it must not depend on the original's
    // lifetime.
    const KeywordMatcher copy = *original;
    original.reset();
    const std::vector<KeywordMatch> expected{{0, 0, 9}, {1, 6, 3}};
    // Keyword 0, black cat, covers 0+9; keyword 1, cat, sits at 6 inside it.
    QCOMPARE(copy.findAll(u"Black Cat"), expected);
}

void TestKeywordMatcher::defaultMatcherFindsNothing()
{
    const KeywordMatcher matcher;
    QVERIFY(matcher.findAll(u"cat").empty());
    // Empty keyword list, and below, an empty text: both give no matches.
    QVERIFY(KeywordMatcher(QStringList()).findAll(u"cat").empty());
    QVERIFY(KeywordMatcher({u"cat"_s}).findAll(QStringView()).empty());
}

void TestKeywordMatcher::wordCharacters_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<bool>("word");

    QTest::newRow("latin letter") << uint('a') << true;
    QTest::newRow("digit") << uint('7') << true;
    // Superscripts and Roman numerals count as word characters like digits, and so does a
    // combining accent, so it never splits a word.
    QTest::newRow("superscript two") << 0xB2u << true;
    QTest::newRow("roman numeral") << 0x2160u << true;
    QTest::newRow("combining acute") << 0x301u << true;
    QTest::newRow("cyrillic letter") << 0x416u << true;
    QTest::newRow("deseret letter") << 0x10400u << true;
    QTest::newRow("blank") << uint(' ') << false;
    // Underscore and both apostrophes are separators, so "cat_nap" and "cat's" contain cat.
    QTest::newRow("underscore") << uint('_') << false;
    QTest::newRow("apostrophe") << uint('\'') << false;
    QTest::newRow("right single quote") << 0x2019u << false;
    QTest::newRow("no-break space") << 0xA0u << false;
    QTest::newRow("emoji") << 0x1F408u << false;
}

void TestKeywordMatcher::wordCharacters()
{
    QFETCH(uint, codePoint);
    QFETCH(bool, word);
    // Called with whole code points, so supplementary letters are judged as one character.
    QCOMPARE(KeywordMatcher::isWordCharacter(char32_t(codePoint)), word);
}

// Case folding is one character for one (Unicode simple folding): "ß" never becomes "ss", so
// the words differ, as a reader of German may expect of "Maße" and "Masse".
void TestKeywordMatcher::foldsThatChangeLengthAreNotApplied_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("STRASSE is not straße") << u"straße"_s << u"STRASSE"_s << false;
    QTest::newRow("Straße is not strasse") << u"strasse"_s << u"Straße"_s << false;
    // Capital sharp s is one character folding to ß, so it is applied.
    QTest::newRow("capital sharp s folds") << u"straße"_s << u"STRAẞE"_s << true;
    // The ﬁ ligature folds to two letters under full folding; one-for-one folding leaves it, so it
    // does not match "fi".
    QTest::newRow("ligature stays itself") << u"file"_s << u"\uFB01le"_s << false;
}

void TestKeywordMatcher::foldsThatChangeLengthAreNotApplied()
{
    QFETCH(QString, keyword);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QCOMPARE(!KeywordMatcher({keyword}).findAll(text).empty(), found);
}

// The matcher reports positions in the folded text as positions in the text; that holds only
// while Qt's case folding maps no code point across the 0xFFFF boundary.
void TestKeywordMatcher::foldingKeepsEveryCodePointsLength()
{
    // Every code point through U+10FFFF is checked. A fold that moved a character between one and
    // two UTF-16 units would shift every later position.
    for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
        if (QChar::requiresSurrogates(QChar::toCaseFolded(c)) != QChar::requiresSurrogates(c))
            QFAIL(qPrintable(u"U+%1 folds to another length"_s.arg(uint(c), 4, 16, QChar(u'0'))));
    }
}

namespace {

QString folded(const QString& text)
{
    QString result;
    // Folds by whole code point with QChar::toCaseFolded, the one-for-one folding the matcher
    // relies on; it does not normalise accents.
    for (const char32_t c : text.toUcs4()) {
        const char32_t f = QChar::toCaseFolded(c);
        result.append(QString::fromUcs4(&f, 1));
    }
    return result;
}

bool wordAt(const QString& text, qsizetype i)
{
    // Indexes before the start or past the end count as non-word, so both ends of the text are
    // boundaries.
    return i >= 0 && i < text.size() && KeywordMatcher::isWordCharacter(text.at(i).unicode());
}

// The straightforward method: each keyword on its own, searched from the start of the text,
// again after each match, keeping a find only where both ends are word boundaries.
std::vector<KeywordMatch> keywordByKeyword(const QStringList& keywords, const QString& text)
{
    const QString haystack = folded(text);
    std::vector<KeywordMatch> result;
    for (int k = 0; k < keywords.size(); ++k) {
        const QString needle = folded(keywords[k]);
        // Keywords without a word character are skipped, matching the matcher's rule.
        if (std::none_of(needle.cbegin(), needle.cend(),
                         [](QChar c) { return KeywordMatcher::isWordCharacter(c.unicode()); }))
            continue;
        for (qsizetype at = haystack.indexOf(needle); at >= 0;) {
            const qsizetype end = at + needle.size();
            // A find counts only if neither neighbour is a word character. Searching then resumes
            // at its end, so one keyword's matches never overlap. Otherwise it moves on by one, so
            // a later start can still match.
            if (!wordAt(haystack, at - 1) && !wordAt(haystack, end)) {
                result.push_back({k, at, needle.size()});
                at = haystack.indexOf(needle, end);
            } else {
                at = haystack.indexOf(needle, at + 1);
            }
        }
    }
    // The same order as the matcher: start, then keyword index. Keys never tie, since one keyword
    // cannot match twice at one start.
    std::sort(result.begin(), result.end(), [](const KeywordMatch& a, const KeywordMatch& b) {
        return a.start != b.start ? a.start < b.start : a.keyword < b.keyword;
    });
    return result;
}

QString randomPiece(QRandomGenerator& random, const QStringList& parts, int count)
{
    QString result;
    // Joins count random pieces, each chosen evenly.
    for (int i = 0; i < count; ++i)
        result += parts[random.bounded(int(parts.size()))];
    return result;
}

} // namespace

void TestKeywordMatcher::agreesWithKeywordByKeywordSearch()
{
    // A small alphabet makes words repeat, overlap and touch often.
    const QStringList letters{u"a"_s, u"b"_s, u"A"_s, u"é"_s, u"É"_s, u"ß"_s, u"1"_s};
    // The blank is listed three times, so three picks in seven are a blank.
    const QStringList separators{u" "_s, u" "_s, u" "_s, u","_s, u"-"_s, u"'"_s, u"\n"_s};
    // A fixed seed makes each run the same, so a failure can be reproduced.
    QRandomGenerator random(20261212);
    for (int round = 0; round < 400; ++round) {
        QStringList keywords;
        // One to twelve keywords of one to three letters. One in four becomes a two-word phrase,
        // and one in ten gets a leading or trailing separator.
        const int keywordCount = 1 + random.bounded(12);
        for (int k = 0; k < keywordCount; ++k) {
            QString keyword = randomPiece(random, letters, 1 + random.bounded(3));
            if (random.bounded(4) == 0)
                keyword += randomPiece(random, separators, 1) +
                           randomPiece(random, letters, 1 + random.bounded(3));
            if (random.bounded(10) == 0)
                keyword = randomPiece(random, separators, 1) + keyword;
            if (random.bounded(10) == 0)
                keyword += randomPiece(random, separators, 1);
            keywords.append(keyword);
        }
        QString text;
        // Up to 39 words, each followed by one or two separators, so doubled and mixed separators
        // are common.
        const int words = random.bounded(40);
        for (int w = 0; w < words; ++w)
            text += randomPiece(random, letters, 1 + random.bounded(3)) +
                    randomPiece(random, separators, 1 + random.bounded(2));
        const std::vector<KeywordMatch> expected = keywordByKeyword(keywords, text);
        const std::vector<KeywordMatch> got = KeywordMatcher(keywords).findAll(text);
        // QCOMPARE shows only the match lists, so the inputs are printed to make the failing round
        // reproducible.
        if (got != expected)
            qWarning() << "keywords" << keywords << "text" << text;
        QCOMPARE(got, expected);
    }
}

QTEST_GUILESS_MAIN(TestKeywordMatcher)
#include "tst_keywordmatcher.moc"
