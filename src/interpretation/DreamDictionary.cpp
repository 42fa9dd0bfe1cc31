/*
 * Builds the analysis dictionary from the keyword recordset, copying its Keyword and Description
 * columns into lists whose record i is matcher index i. analyse() turns the matcher's hits into
 * the distinct records found and merged ranges to mark, and DictionaryCache rebuilds the
 * dictionary only after the recordset was read from the database again.
 */
#include "interpretation/DreamDictionary.h"

#include "data/Recordset.h"

#include <algorithm>

namespace {

// The texts share their data with the recordset's values: no copy of the dictionary is made.
QStringList readColumn(Recordset& rs, QStringView field)
{
    const QVariantList values = rs.values(field);
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant& value : values)
        texts.append(value.toString());
    return texts;
}

} // namespace

DreamDictionary::DreamDictionary(Recordset& keywords)
    : m_keywords(readColumn(keywords, u"Keyword"))
    , m_descriptions(readColumn(keywords, u"Description"))
    , m_matcher(m_keywords)
{}

bool DreamDictionary::acceptsKeyword(QStringView keyword)
{
    bool shows = false;
    // toUcs4 joins surrogate pairs, so only a lone surrogate reaches the Other_Surrogate case, and
    // it does not count as shown.
    for (const char32_t codePoint : keyword.toUcs4()) {
        switch (QChar::category(codePoint)) {
        case QChar::Other_Control:
            // One control character rejects the keyword, whatever else it shows.
            return false;
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            break;
        default:
            shows = true;
        }
    }
    return shows;
}

DreamDictionary::Analysis DreamDictionary::analyse(QStringView text) const
{
    const std::vector<KeywordMatch> matches = m_matcher.findAll(text);
    Analysis result;

    // Marking by record number lists a keyword matched several times once, and the scan below
    // yields the records in dictionary order.
    std::vector<bool> found(static_cast<std::size_t>(size()));
    for (const KeywordMatch& match : matches)
        found[static_cast<std::size_t>(match.keyword)] = true;
    for (int record = 0; record < size(); ++record) {
        if (found[static_cast<std::size_t>(record)])
            result.records.push_back(record);
    }

    // Matches come sorted by start; overlapping or touching ones become one mark.
    for (const KeywordMatch& match : matches) {
        const qsizetype end = match.start + match.length;
        if (!result.marks.empty()) {
            auto& [lastStart, lastLength] = result.marks.back();
            // With the last mark (3, 4), ending at 7, a match at 7 of length 2 touches it and
            // widens it to (3, 6); a match at 5 of length 1 ends inside it and leaves it as it is.
            if (match.start <= lastStart + lastLength) {
                lastLength = std::max(lastLength, end - lastStart);
                continue;
            }
        }
        result.marks.emplace_back(match.start, match.length);
    }
    return result;
}

DictionaryCache::DictionaryCache(Recordset& keywords)
    : m_keywords(keywords)
{}

const DreamDictionary& DictionaryCache::current()
{
    // The starting value -1 never equals a load count, and a recordset that was not read again
    // keeps the dictionary built from it.
    if (!m_dictionary || m_builtFromLoad != m_keywords.loadCount()) {
        // emplace destroys the old dictionary first, so references returned by earlier calls no
        // longer hold.
        m_dictionary.emplace(m_keywords);
        m_builtFromLoad = m_keywords.loadCount();
        ++m_builds;
    }
    return *m_dictionary;
}
