#include "interpretation/KeywordMatcher.h"

#include <QChar>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The code point starting at text[i]; a lone surrogate stands for itself.
char32_t codePointAt(const char16_t* text, qsizetype size, qsizetype i, qsizetype& units)
{
    const char16_t unit = text[i];
    if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1])) {
        units = 2;
        return QChar::surrogateToUcs4(unit, text[i + 1]);
    }
    units = 1;
    return unit;
}

// The code point ending right before text[end] (end > 0).
char32_t codePointBefore(const char16_t* text, qsizetype end)
{
    const char16_t unit = text[end - 1];
    if (QChar::isLowSurrogate(unit) && end >= 2 && QChar::isHighSurrogate(text[end - 2]))
        return QChar::surrogateToUcs4(text[end - 2], unit);
    return unit;
}

bool splitsSurrogatePair(const std::u16string& text, qsizetype pos)
{
    return pos > 0 && pos < qsizetype(text.size()) && QChar::isHighSurrogate(text[pos - 1]) &&
           QChar::isLowSurrogate(text[pos]);
}

char32_t caseFolded(char32_t codePoint)
{
    // ASCII is nearly all of a dream text; skip the table lookup for it.
    if (codePoint < 0x80)
        return codePoint - U'A' < 26 ? codePoint + (U'a' - U'A') : codePoint;
    return QChar::toCaseFolded(codePoint);
}

void appendCodePoint(std::u16string& out, char32_t codePoint)
{
    if (QChar::requiresSurrogates(codePoint)) {
        out.push_back(QChar::highSurrogate(codePoint));
        out.push_back(QChar::lowSurrogate(codePoint));
    } else {
        out.push_back(char16_t(codePoint));
    }
}

// Word characters are classified after folding, on keywords and texts alike, so that folded text
// that compares equal also splits into the same words. (Folding never changes the class anyway.)
bool isFoldedWordAt(const std::u16string& text, qsizetype pos)
{
    qsizetype units = 0;
    return KeywordMatcher::isWordCharacter(codePointAt(text.data(), text.size(), pos, units));
}

QString composedForm(const char16_t* units, qsizetype length)
{
    // Qt checks first and hands back the same characters when they are composed already.
    return QString::fromRawData(reinterpret_cast<const QChar*>(units), length)
        .normalized(QString::NormalizationForm_C);
}

// Appends the composed form of units[start, end) to `result`, each of its positions mapped into
// the original: exactly at every character that does not combine with what stands before it
// (where words begin), when the part composed such character by such character comes out the
// same as composed whole, as it does in nearly every script; else only at the ends.
void appendComposed(const char16_t* units, qsizetype start, qsizetype end, const QString& whole,
                    std::u16string& result, std::vector<qsizetype>& origin)
{
    std::u16string fine;
    std::vector<qsizetype> fineOrigin;
    qsizetype from = start;
    for (qsizetype at = start, step = 0; at <= end; at += step) {
        step = 1;
        if (at < end) {
            const char32_t codePoint = codePointAt(units, end, at, step);
            if (at == start || QChar::combiningClass(codePoint) != 0)
                continue;
        }
        const QString part = composedForm(units + from, at - from);
        fine.append(reinterpret_cast<const char16_t*>(part.utf16()), part.size());
        for (qsizetype j = 0; j < part.size(); ++j)
            fineOrigin.push_back(from + std::min(j, at - from - 1));
        from = at;
    }
    if (QStringView(fine) == QStringView(whole)) {
        result += fine;
        origin.insert(origin.end(), fineOrigin.begin(), fineOrigin.end());
        return;
    }
    result.append(reinterpret_cast<const char16_t*>(whole.utf16()), whole.size());
    for (qsizetype j = 0; j < whole.size(); ++j)
        origin.push_back(start + std::min(j, end - start - 1));
}

// The text in Unicode's composed form (NFC), so that an accent typed as part of its letter and
// as a combining mark after it compare equal. Nothing combines with a character below U+0300, so
// the text is composed piece by piece, each piece running from one such character to the next;
// in Latin text a piece is one letter and its marks. `origin` maps each position of the result
// (and its end) back into `text`. False, leaving both empty, when the text is composed already,
// as nearly every text is.
bool composed(QStringView text, std::u16string& result, std::vector<qsizetype>& origin)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    bool changed = false;
    qsizetype pieceStart = 0;
    for (qsizetype i = 1; i <= size; ++i) {
        if (i < size && units[i] >= 0x300)
            continue;
        const qsizetype pieceLength = i - pieceStart;
        if (pieceLength > 1 || units[pieceStart] >= 0x300) {
            const QString normal = composedForm(units + pieceStart, pieceLength);
            if (QStringView(normal) != QStringView(units + pieceStart, pieceLength)) {
                if (!changed) {
                    changed = true;
                    result.assign(units, units + pieceStart);
                    origin.resize(pieceStart);
                    std::iota(origin.begin(), origin.end(), qsizetype(0));
                }
                appendComposed(units, pieceStart, i, normal, result, origin);
                pieceStart = i;
                continue;
            }
        }
        if (changed) {
            result.append(units + pieceStart, units + i);
            for (qsizetype j = pieceStart; j < i; ++j)
                origin.push_back(j);
        }
        pieceStart = i;
    }
    if (changed)
        origin.push_back(size);
    return changed;
}

} // namespace

struct KeywordMatcher::Index {
    // A usable keyword, folded, split as: lead (separators) | first word | rest (the following
    // separators and words, and any trailing separators).
    struct Pattern {
        int keyword = 0;
        int next = -1;        // the next pattern with the same first word, in keyword order
        int overlapSlot = -1; // where findAll keeps its last match end, if it could overlap itself
        qsizetype begin = 0;  // offset of the folded keyword in the pool
        qsizetype leadLength = 0;
        qsizetype firstWordLength = 0;
        qsizetype restLength = 0;

        bool isPlainWord() const { return leadLength == 0 && restLength == 0; }
    };
    struct Chain {
        int first = -1;
    };

    int overlapSlots = 0;
    std::u16string pool; // the folded text of every usable keyword; byFirstWord keys view into it
    std::vector<Pattern> patterns;
    // Looked up once per word of every analysed text, so the standard library's string hash:
    // Qt 6.4's seeded hash takes about 190 ns for a word shorter than eight letters (its AES
    // path), more than the rest of the analysis of that word.
    std::unordered_map<std::u16string_view, Chain> byFirstWord;
};

KeywordMatcher::KeywordMatcher(const QStringList& keywords)
{
    auto index = std::make_shared<Index>();
    index->patterns.reserve(keywords.size());
    index->pool.reserve(
        std::accumulate(keywords.begin(), keywords.end(), qsizetype(0),
                        [](qsizetype sum, const QString& k) { return sum + k.size(); }));

    std::u16string& pool = index->pool;
    for (int k = 0; k < int(keywords.size()); ++k) {
        // Composed as the text will be; a composed keyword is returned as it is, without a copy.
        const QString keyword = keywords[k].normalized(QString::NormalizationForm_C);
        const char16_t* units = QStringView(keyword).utf16();
        const qsizetype begin = qsizetype(pool.size());
        qsizetype firstStart = -1, firstEnd = -1, lastEnd = -1;
        int words = 0;
        bool inWord = false;
        for (qsizetype i = 0, step = 0; i < keyword.size(); i += step) {
            const char32_t folded = caseFolded(codePointAt(units, keyword.size(), i, step));
            const bool word = isWordCharacter(folded);
            if (word != inWord) {
                const qsizetype here = qsizetype(pool.size()) - begin;
                if (word) {
                    ++words;
                    if (firstStart < 0)
                        firstStart = here;
                } else {
                    lastEnd = here;
                    if (firstEnd < 0)
                        firstEnd = here;
                }
                inWord = word;
            }
            appendCodePoint(pool, folded);
        }
        const qsizetype length = qsizetype(pool.size()) - begin;
        if (words == 0) {
            pool.resize(begin);
            continue;
        }
        if (inWord) {
            lastEnd = length;
            if (firstEnd < 0)
                firstEnd = length;
        }

        Index::Pattern pattern;
        pattern.keyword = k;
        pattern.begin = begin;
        pattern.leadLength = firstStart;
        pattern.firstWordLength = firstEnd - firstStart;
        pattern.restLength = length - firstEnd;
        // A single word with separators on one side only cannot overlap its previous match: that
        // match ends at or before the separators in front of this one.
        const bool trailing = lastEnd < length;
        if (words > 1 || (pattern.leadLength > 0 && trailing))
            pattern.overlapSlot = index->overlapSlots++;
        index->patterns.push_back(pattern);
    }

    // Keys view into the pool, so they are made only now that it no longer moves. Prepending
    // in reverse leaves each chain in keyword order.
    index->byFirstWord.reserve(index->patterns.size());
    for (int p = int(index->patterns.size()) - 1; p >= 0; --p) {
        Index::Pattern& pattern = index->patterns[p];
        const std::u16string_view firstWord(pool.data() + pattern.begin + pattern.leadLength,
                                            std::size_t(pattern.firstWordLength));
        Index::Chain& chain = index->byFirstWord[firstWord];
        pattern.next = chain.first;
        chain.first = p;
    }
    m_index = std::move(index);
}

QString KeywordMatcher::foldedKey(QStringView keyword)
{
    const QString keywordComposed = keyword.toString().normalized(QString::NormalizationForm_C);
    const char16_t* units = QStringView(keywordComposed).utf16();
    std::u16string key;
    key.reserve(std::size_t(keywordComposed.size()));
    for (qsizetype i = 0, step = 0; i < keywordComposed.size(); i += step)
        appendCodePoint(key, caseFolded(codePointAt(units, keywordComposed.size(), i, step)));
    // Not fromUtf16, which would take a leading U+FEFF for a byte order mark and drop it.
    return QString(reinterpret_cast<const QChar*>(key.data()), qsizetype(key.size()));
}

bool KeywordMatcher::isWordCharacter(char32_t codePoint)
{
    // No combining mark lies below U+0300; this spares the table lookup for ASCII separators.
    return QChar::isLetterOrNumber(codePoint) || (codePoint >= 0x300 && QChar::isMark(codePoint));
}

std::vector<KeywordMatch> KeywordMatcher::findAll(QStringView text) const
{
    if (!m_index || m_index->patterns.empty() || text.isEmpty())
        return {};
    std::u16string composedText;
    std::vector<qsizetype> composedOrigin;
    if (!composed(text, composedText, composedOrigin))
        return findAllComposed(text);
    std::vector<KeywordMatch> matches = findAllComposed(QStringView(composedText));
    for (KeywordMatch& match : matches) {
        const qsizetype end = composedOrigin[match.start + match.length];
        match.start = composedOrigin[match.start];
        match.length = end - match.start;
    }
    return matches;
}

std::vector<KeywordMatch> KeywordMatcher::findAllComposed(QStringView text) const
{
    std::vector<KeywordMatch> matches;
    const Index& index = *m_index;

    // The folded text. Simple case folding keeps every code point in its plane, so the folded
    // text has the text's length and every position in it is the same position in the text.
    std::u16string folded(text.size(), u'\0');

    // Plain one-word keywords are reported as their word is read. The others need text beyond
    // the word, so their candidates are checked once the whole text is folded.
    struct Candidate {
        int pattern;
        qsizetype wordStart;
        qsizetype wordEnd;
    };
    std::vector<Candidate> candidates;
    const auto lookUp = [&](qsizetype start, qsizetype end) {
        const auto chain = index.byFirstWord.find(
            std::u16string_view(folded.data() + start, std::size_t(end - start)));
        if (chain == index.byFirstWord.cend())
            return;
        for (int p = chain->second.first; p >= 0; p = index.patterns[p].next) {
            const Index::Pattern& pattern = index.patterns[p];
            if (pattern.isPlainWord())
                matches.push_back({pattern.keyword, start, end - start});
            else
                candidates.push_back({p, start, end});
        }
    };

    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype wordStart = 0;
    bool inWord = false;
    for (qsizetype i = 0, step = 0; i < size; i += step) {
        const char32_t codePoint = caseFolded(codePointAt(units, size, i, step));
        const bool word = isWordCharacter(codePoint);
        if (word && !inWord)
            wordStart = i;
        else if (!word && inWord)
            lookUp(wordStart, i);
        inWord = word;

        if (step == 2) {
            folded[i] = QChar::highSurrogate(codePoint);
            folded[i + 1] = QChar::lowSurrogate(codePoint);
        } else {
            folded[i] = char16_t(codePoint);
        }
    }
    if (inWord)
        lookUp(wordStart, size);

    if (candidates.empty())
        return matches;

    // Candidates come in text order, so each keyword's matches are found left to right and
    // the last end is all it takes to skip a match overlapping the previous one.
    std::vector<qsizetype> lastEnd(index.overlapSlots, 0);
    const auto equal = [&](qsizetype at, qsizetype poolAt, qsizetype length) {
        return std::equal(folded.begin() + at, folded.begin() + at + length,
                          index.pool.begin() + poolAt);
    };
    for (const Candidate& candidate : candidates) {
        const Index::Pattern& pattern = index.patterns[candidate.pattern];
        const qsizetype start = candidate.wordStart - pattern.leadLength;
        const qsizetype end = candidate.wordEnd + pattern.restLength;
        if (start < 0 || end > size)
            continue;
        if (pattern.overlapSlot >= 0 && start < lastEnd[pattern.overlapSlot])
            continue;
        const qsizetype restAt = pattern.begin + pattern.leadLength + pattern.firstWordLength;
        if (!equal(start, pattern.begin, pattern.leadLength) ||
            !equal(candidate.wordEnd, restAt, pattern.restLength))
            continue;
        // The word itself is bounded by separators; a keyword's own outer separators are not,
        // so check what lies beyond them.
        if (pattern.leadLength > 0 && start > 0 &&
            (splitsSurrogatePair(folded, start) ||
             isWordCharacter(codePointBefore(folded.data(), start))))
            continue;
        if (pattern.restLength > 0 && end < size &&
            (splitsSurrogatePair(folded, end) || isFoldedWordAt(folded, end)))
            continue;

        if (pattern.overlapSlot >= 0)
            lastEnd[pattern.overlapSlot] = end;
        matches.push_back({pattern.keyword, start, end - start});
    }

    std::sort(matches.begin(), matches.end(), [](const KeywordMatch& a, const KeywordMatch& b) {
        return a.start != b.start ? a.start < b.start : a.keyword < b.keyword;
    });
    return matches;
}
