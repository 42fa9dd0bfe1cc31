/*
 * Finds installed hunspell dictionaries, picks one for a locale, and checks words against it. A
 * SpellChecker loads the affix and words files and converts words to and from the dictionary's
 * encoding through the nested Encoding. It also merges in the personal word list, which is read at
 * construction and rewritten whole on each addition. isCorrect looks at ignored words, then
 * personal words, then a cached hunspell lookup. misspelled and wordAt both walk the text by
 * Unicode word boundaries and skip words without letters or with digits.
 */
#include "spelling/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <hunspell.hxx>
#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

const QString affixSuffix = QStringLiteral(".aff");
const QString wordsSuffix = QStringLiteral(".dic");

// Compares case-insensitively against two spellings only, so "UTF-8" and "utf8" match, while any
// other name goes through iconv.
bool isUtf8(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "utf-8" || name == "utf8";
}

// A word worth checking: it has letters and no digits ("3am", "2nd" and numbers are left alone).
bool isCheckable(QStringView word)
{
    // For example, "don't" gives true, "2nd" gives false at its first character, and "--" gives
    // false for having no letter.
    bool letter = false;
    for (const QChar c : word) {
        if (c.isDigit())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

// Calls `each(start, end)` for every word of `text`, in order, as Unicode's word rules find them.
template <class Each>
void forEachWord(QStringView text, Each each)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    // toNextBoundary returns -1 past the end, and `start` trails the previous boundary. For "hi,
    // you" the boundaries are 2, 3, 4 and 7; only 2 and 7 end a word, giving each(0,2) and
    // each(4,7).
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
            if (!each(start, end))
                return;
        }
        start = end;
    }
}

} // namespace

// The name is cut at the first hyphen, and then its first two underscore parts are kept:
// "ca_ES-valencia" becomes "ca_ES", and "de_DE_frami" becomes "de_DE".
QLocale SpellDictionary::locale() const
{
    // "de_DE_frami", "ca_ES-valencia": the language and country come first.
    return QLocale(name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 1));
}

QString SpellDictionary::displayName() const
{
    const QLocale language = locale();
    // QLocale turns a name it cannot parse into the C locale.
    if (language.language() == QLocale::C)
        return name;
    const QString named = QLocale::languageToString(language.language());
    // The country is shown only when the name has one, because QLocale fills in a default country
    // even for "de". So "de_DE" shows as "German (Germany)" and "de" as "German".
    return name.contains(QLatin1Char('_'))
               ? QStringLiteral("%1 (%2)").arg(named,
                                               QLocale::territoryToString(language.territory()))
               : named;
}

QStringList SpellDictionaries::defaultFolders()
{
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                     QStringLiteral("hunspell"), QStandardPaths::LocateDirectory);
}

QList<SpellDictionary> SpellDictionaries::installed(const QStringList& folders)
{
    QList<SpellDictionary> found;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList affixes =
            dir.entryList({QLatin1Char('*') + affixSuffix}, QDir::Files | QDir::Readable);
        for (const QString& affix : affixes) {
            const QString name = affix.chopped(affixSuffix.size());
            const QFileInfo words(dir.filePath(name + wordsSuffix));
            if (!words.isFile() || !words.isReadable())
                continue;
            const bool known =
                std::any_of(found.cbegin(), found.cend(),
                            [&](const SpellDictionary& d) { return d.name == name; });
            if (!known)
                found.append({name, dir.filePath(affix), words.filePath()});
        }
    }
    // Sorting by name makes forLocale's fallback pick the first dictionary by name. QString
    // compares UTF-16 units, so "de_AT" comes before "de_DE".
    std::sort(found.begin(), found.end(),
              [](const SpellDictionary& a, const SpellDictionary& b) { return a.name < b.name; });
    return found;
}

std::optional<SpellDictionary>
SpellDictionaries::forLocale(const QList<SpellDictionary>& dictionaries, const QLocale& locale)
{
    // The C locale has no language to match, so American English is looked for instead.
    const QLocale wanted =
        locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
    // same(true) needs both language and country to match, and same(false) needs only the
    // language; the loop tries the first before the second. With de_AT, de_CH and de_DE installed,
    // de_DE finds itself on the first pass, while de_LU falls to de_AT on the second.
    const auto same = [&](bool country) {
        return std::find_if(dictionaries.cbegin(), dictionaries.cend(),
                            [&](const SpellDictionary& d) {
                                const QLocale has = d.locale();
                                return has.language() == wanted.language() &&
                                       (!country || has.territory() == wanted.territory());
                            });
    };
    for (const bool country : {true, false}) {
        if (const auto it = same(country); it != dictionaries.cend())
            return *it;
    }
    return std::nullopt;
}

// toStdString stores the message as UTF-8 in what(), and message() converts it back.
SpellingError::SpellingError(const QString& message)
    : std::runtime_error(message.toStdString())
{}

QString SpellingError::message() const
{
    return QString::fromStdString(what());
}

// Hunspell takes and gives words in its dictionary's encoding; many older dictionaries are in an
// 8-bit one. iconv knows them all.
class SpellChecker::Encoding final {
public:
    // A UTF-8 dictionary opens no descriptors, so both stay invalid. Otherwise one descriptor is
    // opened each way. If either fails, both are closed before the throw, because the destructor
    // does not run for a constructor that throws.
    Encoding(const std::string& name, const QString& dictionaryName)
        : m_utf8(isUtf8(name))
    {
        if (m_utf8)
            return;
        m_to = iconv_open(name.c_str(), "UTF-8");
        m_from = iconv_open("UTF-8", name.c_str());
        if (m_to == invalid() || m_from == invalid()) {
            close();
            throw SpellingError(
                QStringLiteral("The spelling dictionary \"%1\" is in an encoding this system does "
                               "not know (%2).")
                    .arg(dictionaryName, QString::fromStdString(name)));
        }
    }
    ~Encoding() { close(); }
    Q_DISABLE_COPY_MOVE(Encoding)

    // None for a word the dictionary's encoding cannot hold.
    std::optional<std::string> encode(const QString& word) const
    {
        const QByteArray utf8 = word.toUtf8();
        if (m_utf8)
            return utf8.toStdString();
        return convert(m_to, utf8.toStdString());
    }
    std::optional<QString> decode(const std::string& word) const
    {
        if (m_utf8)
            return QString::fromStdString(word);
        const std::optional<std::string> utf8 = convert(m_from, word);
        return utf8 ? std::optional<QString>(QString::fromStdString(*utf8)) : std::nullopt;
    }

private:
    // iconv_open reports failure as (iconv_t)-1, so that value also marks a closed descriptor.
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

    // `in` is taken by value because iconv's input pointer is a non-const char*.
    static std::optional<std::string> convert(iconv_t converter, std::string in)
    {
        // Back to the initial state: an earlier failure may have left it mid-sequence.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // Allows four output bytes per input byte plus eight, so a 3-byte word gets 20 bytes.
        // Running short makes iconv fail, and the word is given up.
        std::string out(in.size() * 4 + 8, '\0');
        char* inPointer = in.data();
        std::size_t inLeft = in.size();
        char* outPointer = out.data();
        std::size_t outLeft = out.size();
        // The second call flushes any pending shift state. Either call failing, on an
        // unconvertible or incomplete sequence, gives none.
        if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == std::size_t(-1) ||
            iconv(converter, nullptr, nullptr, &outPointer, &outLeft) == std::size_t(-1))
            return std::nullopt;
        // outLeft is the unused tail of the buffer, cut off here.
        out.resize(out.size() - outLeft);
        return out;
    }

    void close()
    {
        // iconv_close fails only for a descriptor that is not open.
        if (m_to != invalid())
            static_cast<void>(iconv_close(m_to));
        if (m_from != invalid())
            static_cast<void>(iconv_close(m_from));
        m_to = m_from = invalid();
    }

    // True when no conversion is done and both descriptors stay invalid.
    bool m_utf8;
    iconv_t m_to = invalid();
    iconv_t m_from = invalid();
};

SpellChecker::SpellChecker(SpellDictionary dictionary, QString personalWordsPath)
    : m_dictionary(std::move(dictionary))
    , m_personalWordsPath(std::move(personalWordsPath))
{
    // Both files are checked first, so a missing or unreadable one throws a SpellingError naming
    // its path before Hunspell is handed it.
    for (const QString& path : {m_dictionary.affixPath, m_dictionary.wordsPath}) {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            throw SpellingError(
                QStringLiteral("The spelling dictionary \"%1\" cannot be read.").arg(path));
    }
    // encodeName gives the paths in the file system's 8-bit form, which Hunspell's char*
    // constructor takes.
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(m_dictionary.affixPath).constData(),
                                            QFile::encodeName(m_dictionary.wordsPath).constData());
    // If Encoding throws here, the Hunspell already made is freed by its unique_ptr as the member
    // unwinds.
    m_encoding = std::make_unique<Encoding>(m_hunspell->get_dict_encoding(), m_dictionary.name);

    QFile personal(m_personalWordsPath);
    // No file yet is the usual state before the first added word, and it is not logged.
    if (!personal.exists())
        return;
    if (!personal.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("Your own words for spelling cannot be read from %s: %s",
                 qUtf8Printable(m_personalWordsPath), qUtf8Printable(personal.errorString()));
        return;
    }
    // One word per line, with surrounding whitespace and blank lines dropped. A word the encoding
    // cannot hold still counts through m_personal, but hunspell never learns it.
    while (!personal.atEnd()) {
        const QString word = QString::fromUtf8(personal.readLine()).trimmed();
        if (word.isEmpty())
            continue;
        m_personal.insert(word);
        if (const std::optional<std::string> encoded = m_encoding->encode(word))
            m_hunspell->add(*encoded);
    }
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::inDictionary(const QString& word) const
{
    // The cache covers only hunspell's answer; isCorrect checks ignored and personal words before
    // reaching it.
    if (const auto known = m_known.constFind(word); known != m_known.cend())
        return *known;
    // Every word typed on the way to another lands here too: forgotten now and then, all at once.
    constexpr qsizetype knownAtMost = 20000;
    // With 20000 words cached, the next new word clears them all and becomes the only entry.
    if (m_known.size() >= knownAtMost)
        m_known.clear();
    const std::optional<std::string> encoded = m_encoding->encode(word);
    // A word the encoding cannot hold counts as misspelled, and that answer is cached too.
    const bool found = encoded && m_hunspell->spell(*encoded);
    m_known.insert(word, found);
    return found;
}

bool SpellChecker::isCorrect(const QString& word) const
{
    // The sets are checked first because they are cheap; only a word found in neither reaches the
    // cache and hunspell.
    return m_ignored.contains(word) || m_personal.contains(word) || inDictionary(word);
}

QStringList SpellChecker::suggestions(const QString& word) const
{
    QStringList offered;
    const std::optional<std::string> encoded = m_encoding->encode(word);
    // A word the encoding cannot hold gets no suggestions. Suggestions that fail to decode are
    // dropped, and the rest keep hunspell's order.
    if (!encoded)
        return offered;
    for (const std::string& suggestion : m_hunspell->suggest(*encoded)) {
        if (const std::optional<QString> decoded = m_encoding->decode(suggestion))
            offered.append(*decoded);
    }
    return offered;
}

bool SpellChecker::addToDictionary(const QString& word, QString* error)
{
    const QString added = word.trimmed();
    // An empty or already listed word writes nothing and reports success, leaving `error`
    // untouched.
    if (added.isEmpty() || m_personal.contains(added))
        return true;
    m_personal.insert(added);
    if (const std::optional<std::string> encoded = m_encoding->encode(added))
        m_hunspell->add(*encoded);
    m_known.clear(); // what the dictionary says has changed

    // The whole list written anew, or not at all.
    QStringList words(m_personal.cbegin(), m_personal.cend());
    // Sorted without regard to case, so "apple", "Banana" and "cherry" are written in that order;
    // the set itself has no order.
    words.sort(Qt::CaseInsensitive);
    const QFileInfo info(m_personalWordsPath);
    QSaveFile file(m_personalWordsPath);
    // Stops at the first failing step: the folder, the open, the write, then commit. Commit
    // replaces the list only when everything before it succeeded; an earlier failure leaves the
    // old file as it was.
    const bool written =
        QDir().mkpath(info.absolutePath()) && file.open(QIODevice::WriteOnly | QIODevice::Text) &&
        file.write((words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0 &&
        file.commit();
    // `error` is filled only on failure and only when given. The word stays accepted in memory
    // either way.
    if (!written && error)
        *error =
            QStringLiteral("\"%1\" is accepted until Velloran closes, but it could not be "
                           "added to your word list \"%2\": %3")
                .arg(added, QDir::toNativeSeparators(m_personalWordsPath),
                     file.errorString().isEmpty() ? QStringLiteral("its folder cannot be made.")
                                                  : file.errorString());
    return written;
}

void SpellChecker::ignore(const QString& word)
{
    // Nothing is saved, and the cache needs no clearing, because isCorrect looks at m_ignored
    // first.
    m_ignored.insert(word);
}

std::vector<SpellChecker::Range> SpellChecker::misspelled(QStringView text) const
{
    std::vector<Range> found;
    // The callback always returns true, so every word is visited. Ranges are in UTF-16 units of
    // `text`.
    forEachWord(text, [&](qsizetype start, qsizetype end) {
        const QStringView word = text.sliced(start, end - start);
        if (isCheckable(word) && !isCorrect(word.toString()))
            found.push_back({start, end - start});
        return true;
    });
    return found;
}

std::optional<SpellChecker::Range> SpellChecker::wordAt(QStringView text, qsizetype position)
{
    std::optional<Range> at;
    forEachWord(text, [&](qsizetype start, qsizetype end) {
        // Words come in order, so one that starts past the position ends the search with none.
        if (start > position)
            return false;
        // position <= end lets a cursor just after a word's last letter count. In "hi you",
        // positions 0 to 2 give (0,2), and 3 to 6 give (3,3).
        if (position <= end && isCheckable(text.sliced(start, end - start)))
            at = Range{start, end - start};
        // Stops at the first match; a word that is not checkable is passed over and the search
        // goes on.
        return !at;
    });
    return at;
}
