#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class Hunspell;

// One installed hunspell dictionary: "<name>.aff" and "<name>.dic" side by side.
struct SpellDictionary {
    QString name; // "en_US"
    QString affixPath;
    QString wordsPath;

    // "English (United States)"; the name itself for a language Qt does not know.
    QString displayName() const;
    QLocale locale() const;
    bool operator==(const SpellDictionary&) const = default;
};

namespace SpellDictionaries {

// The "hunspell" folders of the desktop's data folders, the user's own first: where Debian's
// hunspell-* packages put their dictionaries (/usr/share/hunspell), and any added by hand.
QStringList defaultFolders();
// The dictionaries that have both files in the folders, by name; for a name found in several
// folders, the first folder's.
QList<SpellDictionary> installed(const QStringList& folders = defaultFolders());
// The dictionary for `locale`: its language and country, else its language in another country
// (the first by name), else none. The C locale counts as American English.
std::optional<SpellDictionary> forLocale(const QList<SpellDictionary>& dictionaries,
                                         const QLocale& locale);

} // namespace SpellDictionaries

// A dictionary that cannot be used; the message names its files and the reason.
class SpellingError : public std::runtime_error {
public:
    explicit SpellingError(const QString& message);
    QString message() const;
};

// Checks words against one hunspell dictionary, the user's own words and the words ignored for
// this session. Words the user adds are kept in a plain text file, one a line, so they stay
// whatever dictionary is chosen later.
class SpellChecker final {
public:
    // Throws SpellingError when the dictionary's files cannot be read or its encoding is unknown.
    // A personal word list that cannot be read is logged and taken as empty.
    SpellChecker(SpellDictionary dictionary, QString personalWordsPath);
    ~SpellChecker();
    Q_DISABLE_COPY_MOVE(SpellChecker)

    const SpellDictionary& dictionary() const { return m_dictionary; }

    bool isCorrect(const QString& word) const;
    // The dictionary's suggestions for a misspelled word, best first.
    QStringList suggestions(const QString& word) const;
    // The word counts as correct from now on, and in later sessions: it is added to the personal
    // word list. False, with the reason in `error`, when the list could not be written; the word
    // then counts as correct for this session only.
    bool addToDictionary(const QString& word, QString* error);
    // The word counts as correct until the program ends.
    void ignore(const QString& word);

    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Range&) const = default;
    };
    // The words of `text` that are misspelled, in order. Words with digits in them are not
    // checked; an apostrophe inside a word belongs to it.
    std::vector<Range> misspelled(QStringView text) const;
    // The bounds of the word at `position` (a cursor position, so the end of a word counts);
    // none when there is no word there.
    static std::optional<Range> wordAt(QStringView text, qsizetype position);

private:
    class Encoding;
    bool inDictionary(const QString& word) const;

    SpellDictionary m_dictionary;
    QString m_personalWordsPath;
    std::unique_ptr<Hunspell> m_hunspell;
    std::unique_ptr<Encoding> m_encoding;
    QSet<QString> m_personal;
    QSet<QString> m_ignored;
    // What the dictionary said of words asked before: the marks check every word of a paragraph
    // again on each keystroke, and hunspell takes many times a lookup's time per word.
    mutable QHash<QString, bool> m_known;
};
