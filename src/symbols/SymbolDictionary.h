#pragma once

#include "interpretation/DreamDictionary.h"
#include "symbols/SymbolVocabulary.h"

// The dictionary as the symbol windows read it: the symbols the index knows, with the keyword and
// meaning each is shown with. Made once per dictionary version; shares its data with the
// dictionary it was made from.
class SymbolDictionary final {
public:
    explicit SymbolDictionary(const DreamDictionary& dictionary)
        : m_dictionary(dictionary)
        , m_vocabulary(dictionary)
    {}

    const SymbolVocabulary& vocabulary() const { return m_vocabulary; }
    const QString& keyword(int symbol) const { return m_vocabulary.keyword(symbol); }
    const QString& meaning(int symbol) const
    {
        return m_dictionary.description(m_vocabulary.keywordOf(symbol));
    }

private:
    DreamDictionary m_dictionary;
    SymbolVocabulary m_vocabulary;
};
