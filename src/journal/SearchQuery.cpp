/*
 * Turns what the user types into terms (single words, quoted phrases and excluded terms written
 * with a leading minus) plus an optional year and month. A query can then be answered in two ways:
 * as FTS5 match strings (indexWanted, indexExcluded), or directly against an entry's name and text
 * (matches, hitsName, hitsIn, snippet). Words are split and folded to agree with SQLite's
 * unicode61 tokenizer: accents on Latin and Greek letters are dropped and case is folded. Terms in
 * scripts written without spaces are marked unspaced, matched as plain substrings ignoring case,
 * and left out of the index strings. The last plain word typed becomes a prefix term, so entries
 * are found while it is still being typed.
 */
#include "journal/SearchQuery.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Walks the code points of a text, surrogate pairs read as one.
template <typename Visit>
void forEachCodePoint(const QString& text, qsizetype from, qsizetype to, Visit visit)
{
    for (qsizetype i = from; i < to;) {
        char32_t code = text.at(i).unicode();
        qsizetype width = 1;
        // A lone surrogate, or a high surrogate at the end of the range, is passed on as a single
        // code unit of width 1.
        if (QChar::isHighSurrogate(code) && i + 1 < to && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        // The visitor returns false to stop the walk early.
        if (!visit(i, width, code))
            return;
        i += width;
    }
}

// What SQLite's unicode61 tokenizer reads as part of a word: letters, digits, private-use
// characters, and the marks that accents are made of.
bool isWordCharacter(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Other_PrivateUse:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Scripts written without spaces between words. A term holding any of them cannot be split into
// words, so it is matched by substring.
bool isUnspacedScript(char32_t code)
{
    switch (QChar::script(code)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

bool hasUnspacedScript(const QString& word)
{
    bool found = false;
    forEachCodePoint(word, 0, word.size(), [&](qsizetype, qsizetype, char32_t code) {
        found = isUnspacedScript(code);
        return !found;
    });
    return found;
}

bool isCombiningAccent(char32_t code)
{
    // Only the basic combining diacritical block counts as an accent for folding.
    return code >= 0x300 && code <= 0x36f;
}

// "2024" or "2024-03": the year and, when given, the month.
bool readDate(const QString& chunk, std::optional<int>& year, std::optional<int>& month)
{
    // Four digits, optionally followed by a dash and one or two digits. "2024-3" gives year 2024
    // and month 3. "2024-13" and "0000" are not dates, so they fall through and are searched as
    // words. A later date in the query replaces an earlier one.
    static const QRegularExpression date(QStringLiteral("^([0-9]{4})(?:-([0-9]{1,2}))?$"));
    const QRegularExpressionMatch found = date.match(chunk);
    if (!found.hasMatch())
        return false;
    const int givenYear = found.captured(1).toInt();
    if (givenYear == 0)
        return false;
    if (found.capturedLength(2) == 0) {
        year = givenYear;
        // A bare year clears any month set by an earlier date chunk.
        month.reset();
        return true;
    }
    const int givenMonth = found.captured(2).toInt();
    if (givenMonth < 1 || givenMonth > 12)
        return false;
    year = givenYear;
    month = givenMonth;
    return true;
}

SearchQuery::Term termOf(const QString& chunk)
{
    SearchQuery::Term term;
    // One chunk may hold several words: "dark-house" gives "dark" and "house", kept together as a
    // single phrase term.
    for (const auto& [start, length] : SearchQuery::words(chunk)) {
        const QString word = chunk.mid(start, length);
        term.words.append(word);
        term.folded.append(SearchQuery::fold(word));
        term.unspaced = term.unspaced || hasUnspacedScript(word);
    }
    return term;
}

bool isGreek(const QString& word)
{
    bool found = false;
    forEachCodePoint(word, 0, word.size(), [&](qsizetype, qsizetype, char32_t code) {
        found = QChar::script(code) == QChar::Script_Greek;
        return !found;
    });
    return found;
}

// The index folds the accents of Latin letters only. Greek words carry at most one accent
// (tonos), on a vowel: a Greek word is looked for without it and with it on each vowel in turn,
// so that it is found whether or not the user typed the accent, and wherever it stands.
QStringList greekAccentForms(const QString& folded)
{
    static const QString plain = QStringLiteral("αεηιουω");
    static const QString accented = QStringLiteral("άέήίόύώ");
    // The unaccented form comes first. Folded "μηλο" gives "μηλο", "μήλο" and "μηλό", since plain
    // and accented vowels line up by position.
    QStringList forms{folded};
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const qsizetype vowel = plain.indexOf(folded.at(i));
        if (vowel < 0)
            continue;
        QString form = folded;
        form[i] = accented.at(vowel);
        forms.append(form);
    }
    return forms;
}

QString quotedForIndex(const QString& text, bool prefix)
{
    QString quoted = text;
    // FTS5 string literals double any quote inside them. A star after the closing quote makes the
    // literal a prefix query.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"') +
           (prefix ? QStringLiteral("*") : QString());
}

QString indexString(const SearchQuery::Term& term)
{
    // Only a single-word Greek term gets accent forms, built from its folded word. Other terms go
    // in as typed and are left to the index's own folding, so "red door" becomes "\"red door\"".
    if (term.words.size() == 1 && isGreek(term.words.first())) {
        QStringList forms;
        for (const QString& form : greekAccentForms(term.folded.first()))
            forms.append(quotedForIndex(form, term.prefix));
        return QLatin1Char('(') + forms.join(QLatin1String(" OR ")) + QLatin1Char(')');
    }
    return quotedForIndex(term.words.join(QLatin1Char(' ')), term.prefix);
}

// Ascending, with ranges that overlap or touch made one.
SearchQuery::Ranges merged(SearchQuery::Ranges ranges)
{
    // Pairs sort by start, then length. (0,3),(3,2),(10,1) becomes (0,5),(10,1), because the
    // second range starts where the first ends.
    std::sort(ranges.begin(), ranges.end());
    SearchQuery::Ranges result;
    for (const auto& [start, length] : ranges) {
        if (!result.empty() && start <= result.back().first + result.back().second) {
            const qsizetype end =
                std::max(result.back().first + result.back().second, start + length);
            result.back().second = end - result.back().first;
        } else {
            result.emplace_back(start, length);
        }
    }
    return result;
}

struct Word {
    qsizetype start;
    qsizetype length;
    QString folded;
};

std::vector<Word> foldedWords(const QString& text)
{
    std::vector<Word> result;
    for (const auto& [start, length] : SearchQuery::words(text))
        result.push_back({start, length, SearchQuery::fold(text.mid(start, length))});
    return result;
}

bool wordMatches(const QString& folded, const QString& wanted, bool prefix)
{
    return prefix ? folded.startsWith(wanted) : folded == wanted;
}

} // namespace

SearchQuery SearchQuery::parse(const QString& typed)
{
    SearchQuery query;
    const qsizetype size = typed.size();
    // True only while the latest chunk read is a word that is not excluded, not quoted and not
    // unspaced. A date resets it.
    bool lastIsPlainWord = false;
    for (qsizetype i = 0; i < size;) {
        if (typed.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype start = i;
        // A minus excludes only when something follows it directly. A lone "-" becomes a chunk
        // with no words and is dropped.
        const bool excluded =
            typed.at(i) == QLatin1Char('-') && i + 1 < size && !typed.at(i + 1).isSpace();
        if (excluded)
            ++start;
        QString chunk;
        bool quoted = false;
        if (typed.at(start) == QLatin1Char('"')) {
            const qsizetype close = typed.indexOf(QLatin1Char('"'), start + 1);
            // An unclosed quote is read as an ordinary chunk up to the next space; termOf then
            // drops the quote as punctuation.
            if (close > start) {
                chunk = typed.mid(start + 1, close - start - 1);
                quoted = true;
                i = close + 1;
            }
        }
        if (!quoted) {
            qsizetype end = start;
            while (end < size && !typed.at(end).isSpace())
                ++end;
            chunk = typed.mid(start, end - start);
            i = end;
        }
        // Only a bare chunk is a date: "-2024" and "\"2024\"" look for the number as a word.
        if (!excluded && !quoted && readDate(chunk, query.m_year, query.m_month)) {
            lastIsPlainWord = false;
            continue;
        }
        Term term = termOf(chunk);
        if (term.words.isEmpty())
            continue; // only punctuation: nothing the index could hold
        term.excluded = excluded;
        lastIsPlainWord = !excluded && !quoted && !term.unspaced;
        query.m_terms.push_back(std::move(term));
    }
    // In "red do", "do" becomes a prefix term and finds "door". In "red \"do\"" or "red -do", no
    // term is a prefix.
    if (lastIsPlainWord)
        query.m_terms.back().prefix = true;
    return query;
}

bool SearchQuery::wantsAnything() const
{
    return std::any_of(m_terms.cbegin(), m_terms.cend(),
                       [](const Term& term) { return !term.excluded; });
}

QString SearchQuery::fold(const QString& word)
{
    const QString decomposed = word.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    // Follows the last code point that is not an accent. "Café" decomposes to "Cafe" plus U+0301,
    // drops the accent and folds to "cafe". Accents after letters of other scripts are kept and
    // recomposed by the NFC step.
    bool accentFolds = true; // an accent with nothing before it is dropped as well
    forEachCodePoint(decomposed, 0, decomposed.size(),
                     [&](qsizetype at, qsizetype width, char32_t code) {
                         if (isCombiningAccent(code)) {
                             if (accentFolds)
                                 return true;
                         } else {
                             // Greek's too: its words are looked for with and without their accent.
                             accentFolds = QChar::script(code) == QChar::Script_Latin ||
                                          QChar::script(code) == QChar::Script_Greek;
                         }
                         kept.append(decomposed.constData() + at, width);
                         return true;
                     });
    return kept.normalized(QString::NormalizationForm_C).toCaseFolded();
}

SearchQuery::Ranges SearchQuery::words(const QString& text)
{
    Ranges result;
    qsizetype start = -1;
    // start is the code-unit position where the current run of word characters began, or -1
    // between runs.
    forEachCodePoint(text, 0, text.size(), [&](qsizetype at, qsizetype, char32_t code) {
        const bool inWord = isWordCharacter(code);
        if (inWord && start < 0)
            start = at;
        else if (!inWord && start >= 0) {
            result.emplace_back(start, at - start);
            start = -1;
        }
        return true;
    });
    // A word running to the end of the text has no following character to close it.
    if (start >= 0)
        result.emplace_back(start, text.size() - start);
    return result;
}

void SearchQuery::addHits(const Term& term, const QString& text, Ranges& hits) const
{
    // Each word of an unspaced term is found anywhere in the text, ignoring case, and every
    // occurrence counts as a hit.
    if (term.unspaced) {
        for (const QString& word : term.words) {
            for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
                 at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive))
                hits.emplace_back(at, word.size());
        }
        return;
    }
    // Other terms must match consecutive words of the text, the last one by prefix when the term
    // is a prefix term. For "red do*" over "A red door", the words at 1 and 2 match, giving the
    // hit (2,8) from "red" through "door".
    const std::vector<Word> found = foldedWords(text);
    const qsizetype length = term.folded.size();
    for (std::size_t i = 0; i + std::size_t(length) <= found.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; j < length && all; ++j)
            all = wordMatches(found[i + std::size_t(j)].folded, term.folded.at(j),
                              term.prefix && j == length - 1);
        if (all) {
            const Word& last = found[i + std::size_t(length) - 1];
            hits.emplace_back(found[i].start, last.start + last.length - found[i].start);
        }
    }
}

bool SearchQuery::termIn(const Term& term, const QString& text) const
{
    if (term.unspaced) {
        // Unlike addHits, an unspaced term holds only when all its words occur, in any order or
        // place.
        return std::all_of(term.words.cbegin(), term.words.cend(), [&](const QString& word) {
            return text.contains(word, Qt::CaseInsensitive);
        });
    }
    Ranges hits;
    addHits(term, text, hits);
    return !hits.empty();
}

SearchQuery::Ranges SearchQuery::hitsIn(const QString& text) const
{
    Ranges hits;
    for (const Term& term : m_terms) {
        if (!term.excluded)
            addHits(term, text, hits);
    }
    return merged(std::move(hits));
}

bool SearchQuery::matches(const QString& name, const QString& text) const
{
    return std::all_of(m_terms.cbegin(), m_terms.cend(), [&](const Term& term) {
        // A wanted term must be in the name or the text; an excluded term must be in neither. With
        // no terms, every entry matches. The year and month are not checked here.
        return (termIn(term, name) || termIn(term, text)) != term.excluded;
    });
}

bool SearchQuery::hitsName(const QString& name) const
{
    return std::any_of(m_terms.cbegin(), m_terms.cend(),
                       [&](const Term& term) { return !term.excluded && termIn(term, name); });
}

QString SearchQuery::indexWanted() const
{
    QStringList parts;
    for (const Term& term : m_terms) {
        if (!term.excluded && !term.unspaced)
            parts.append(indexString(term));
    }
    // "red -cat" gives "\"red\"" here and "\"cat\"" from indexExcluded. "red" is not a prefix
    // because a later term was read. The result is empty when no wanted term is left.
    return parts.join(QLatin1String(" AND "));
}

QString SearchQuery::indexExcluded() const
{
    QStringList parts;
    for (const Term& term : m_terms) {
        if (term.excluded && !term.unspaced)
            parts.append(indexString(term));
    }
    return parts.join(QLatin1String(" OR "));
}

SearchQuery::Snippet SearchQuery::snippet(const QString& text, qsizetype before,
                                          qsizetype after) const
{
    const Ranges hits = hitsIn(text);
    const qsizetype size = text.size();
    const qsizetype first = hits.empty() ? 0 : hits.front().first;
    const qsizetype firstEnd = hits.empty() ? 0 : first + hits.front().second;

    // From a word's start somewhat before the first hit to a word's end somewhat after it.
    qsizetype start = std::max<qsizetype>(0, first - before);
    // The start moves forward to just after a space, so the snippet does not open mid-word, but
    // never past the first hit. The end moves back in the same way.
    while (start > 0 && start < first && !text.at(start - 1).isSpace())
        ++start;
    qsizetype end = std::min(size, firstEnd + after);
    while (end < size && end > firstEnd && !text.at(end).isSpace())
        --end;
    // The window is widened by one unit rather than cutting a surrogate pair in half.
    if (start > 0 && start < size && text.at(start).isLowSurrogate())
        ++start;
    if (end < size && text.at(end).isLowSurrogate())
        ++end;

    Snippet result;
    const QString ellipsis(QChar(0x2026));
    // Hit offsets are shifted past the leading ellipsis. With the window starting at 40, a hit at
    // 52 of length 4 becomes (13,4).
    const qsizetype shift = start > 0 ? ellipsis.size() : 0;
    if (start > 0)
        result.text = ellipsis;
    QString piece = text.mid(start, end - start);
    // Line and tab breaks become spaces so the snippet stays on one line.
    for (QChar& c : piece) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char(' ');
    }
    result.text += piece;
    if (end < size)
        result.text += ellipsis;
    // Hits are clipped to the window, and those wholly outside it are dropped.
    for (const auto& [at, length] : hits) {
        const qsizetype from = std::max(at, start);
        const qsizetype to = std::min(at + length, end);
        if (from < to)
            result.hits.emplace_back(from - start + shift, to - from);
    }
    return result;
}
