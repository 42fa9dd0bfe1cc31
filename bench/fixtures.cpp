// Writes the benchmarks' fixtures into one folder, always the same bytes for the same seed:
//
//   journal/    Dreams.dll with 20,000 entries over 25 years, keywords.dll with 50,000 keywords
//   dict5000/   keywords.dll with 5,000 of those keywords, Dreams.dll with one entry of 5,000 words
//   dict50000/  keywords.dll with all 50,000, Dreams.dll with entries of 300 and 50,000 words
//   paragraph/  keywords.dll as dict5000's, Dreams.dll with one dream of about a megabyte, entry 1
//               as a single paragraph, entry 2 the same text in paragraphs of 100 words
//   texts/      the three analysed texts as plain UTF-8 (text-300.txt, ...)
//   update-2000.udj, update-20000.udj   update files, half of their keywords new
//
// The databases are made from the program's own schema files, so they are what it reads.
//
// Usage: bench_fixtures <output folder>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr quint64 seed = 20260612;
constexpr int dictionarySize = 50000;
constexpr int smallDictionarySize = 5000;
constexpr int journalEntries = 20000;
constexpr int firstYear = 2000;
constexpr int years = 25;
// About a megabyte of dream text.
constexpr int megabyteWords = 175000;

// SplitMix64: tiny, and the same sequence on every platform and library (unlike the standard
// distributions, whose results are left to the implementation).
class Random final {
public:
    explicit Random(quint64 state)
        : m_state(state)
    {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform enough for fixtures: the modulo bias is below one part in 10^14.
    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    bool chance(double probability) { return unit() < probability; }
    template <class T>
    const T& pick(const std::vector<T>& values)
    {
        return values[static_cast<std::size_t>(below(static_cast<int>(values.size())))];
    }
    template <class T>
    void shuffle(std::vector<T>& values)
    {
        for (std::size_t i = values.size(); i > 1; --i)
            std::swap(values[i - 1], values[static_cast<std::size_t>(below(static_cast<int>(i)))]);
    }

private:
    quint64 m_state;
};

// The everyday words dream texts, names and meanings are made of. Keywords are invented words
// that never collide with these, so the only keyword hits in a text are the ones placed there.
const std::vector<QString>& fillerWords()
{
    static const std::vector<QString> words = [] {
        const char* const list =
            "the a an and but or so then when while because after before until as if though "
            "I me my we us our you your he him his she her they them their it its this that "
            "there here who what where which how why all some every each many few more most "
            "was were had have been being did do said went came saw felt knew thought looked "
            "walked ran stood sat turned opened closed found lost called heard seemed tried "
            "wanted began kept left held gave took made told asked showed watched waited "
            "into onto over under through across along around behind beside between toward "
            "from with without inside outside near far up down in on at by of for to about "
            "again still just only even never always suddenly slowly quietly almost already "
            "very quite rather too long old new small large dark bright cold warm quiet loud "
            "strange familiar empty crowded narrow wide high low soft hard heavy light green "
            "blue red grey white black golden silver wet dry broken hidden open other same "
            "room hall door window stair street road path field hill valley shore river "
            "bridge station platform train bus car boat ship plane town city village school "
            "office shop market garden kitchen table chair bed wall floor roof corner box "
            "letter book phone key coat shoe hand face voice eyes hair friend mother father "
            "brother sister teacher stranger child neighbour crowd people morning evening "
            "night day hour minute year time way place thing part side end edge middle top "
            "bottom front back light shadow sound smell colour weather rain wind snow sun "
            "moon sky cloud star music song word name number map picture mirror clock bell "
            "somehow somewhere nothing something everything nobody someone everyone";
        std::vector<QString> result;
        for (const QString& word : QString::fromLatin1(list).split(QLatin1Char(' ')))
            result.push_back(word);
        return result;
    }();
    return words;
}

QString capitalised(QString word)
{
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}

// Invented words made of syllables; a few carry a letter outside ASCII, as real dictionaries do.
class WordMaker final {
public:
    explicit WordMaker(Random& random)
        : m_random(random)
    {
        for (const QString& word : fillerWords())
            m_taken.insert(word.toCaseFolded());
    }

    QString word()
    {
        static const std::vector<QString> onsets = {
            QStringLiteral("b"),  QStringLiteral("c"),  QStringLiteral("d"),  QStringLiteral("f"),
            QStringLiteral("g"),  QStringLiteral("h"),  QStringLiteral("j"),  QStringLiteral("k"),
            QStringLiteral("l"),  QStringLiteral("m"),  QStringLiteral("n"),  QStringLiteral("p"),
            QStringLiteral("r"),  QStringLiteral("s"),  QStringLiteral("t"),  QStringLiteral("v"),
            QStringLiteral("w"),  QStringLiteral("z"),  QStringLiteral("br"), QStringLiteral("st"),
            QStringLiteral("th"), QStringLiteral("gr"), QStringLiteral("pl"), QStringLiteral("sh")};
        static const std::vector<QString> vowels = {
            QStringLiteral("a"), QStringLiteral("e"),  QStringLiteral("i"),  QStringLiteral("o"),
            QStringLiteral("u"), QStringLiteral("ai"), QStringLiteral("ou"), QStringLiteral("ea")};
        static const std::vector<QString> accented = {QStringLiteral("é"), QStringLiteral("ö"),
                                                      QStringLiteral("å"), QStringLiteral("ñ")};
        static const std::vector<QString> codas = {
            QString(),           QString(),           QString(),           QStringLiteral("n"),
            QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("s"), QStringLiteral("m")};
        QString result;
        const int syllables = m_random.between(2, 3);
        for (int i = 0; i < syllables; ++i) {
            result += m_random.pick(onsets);
            result += m_random.chance(0.03) ? m_random.pick(accented) : m_random.pick(vowels);
        }
        result += m_random.pick(codas);
        return result;
    }

    // A word or, about one time in ten, a two-word phrase, never given out before.
    QString keyword()
    {
        for (;;) {
            QString candidate = word();
            if (m_random.chance(0.1))
                candidate += QLatin1Char(' ') + word();
            if (!m_taken.contains(candidate.toCaseFolded())) {
                m_taken.insert(candidate.toCaseFolded());
                return candidate;
            }
        }
    }

private:
    Random& m_random;
    QSet<QString> m_taken;
};

// Sentences of filler words, `length` characters or a little more, ending with a full stop.
QString meaning(Random& random, int length)
{
    QString text = capitalised(random.pick(fillerWords()));
    while (text.size() < length) {
        text += random.chance(0.08) ? QStringLiteral(", ") : QStringLiteral(" ");
        text += random.pick(fillerWords());
    }
    return text + QLatin1Char('.');
}

struct TextStats {
    int words = 0;
    int hits = 0;
};

// Where a dream's paragraphs end: after a few sentences, as people write; nowhere; or after
// every hundred words, wherever that falls in a sentence.
enum class Paragraphs { BySentences, None, EveryHundredWords };

// A dream: paragraphs of sentences of filler words, with `hitRate` of the words replaced by a
// keyword (a phrase counts as one hit). Keywords at the start of a sentence are capitalised like
// any other word, so the analysis must ignore letter case. The layout of the paragraphs takes no
// random numbers: the same generator state gives the same text in each layout, only with blanks
// and line breaks exchanged.
QString dreamText(Random& random, int words, double hitRate, const std::vector<QString>& keywords,
                  TextStats* stats = nullptr, Paragraphs paragraphs = Paragraphs::BySentences)
{
    constexpr int wordsPerParagraph = 100;
    QString text;
    int written = 0;
    int writtenAtBreak = 0;
    int hits = 0;
    int sentenceLeft = 0;
    int sentencesInParagraph = 0;
    int paragraphLength = random.between(3, 7);
    while (written < words) {
        const bool first = sentenceLeft == 0;
        if (first) {
            if (!text.isEmpty()) {
                text += QLatin1Char('.');
                if (++sentencesInParagraph == paragraphLength) {
                    text += paragraphs == Paragraphs::BySentences ? QLatin1Char('\n')
                                                                  : QLatin1Char(' ');
                    sentencesInParagraph = 0;
                    paragraphLength = random.between(3, 7);
                } else {
                    text += QLatin1Char(' ');
                }
            }
            sentenceLeft = random.between(6, 18);
        } else {
            text += random.chance(0.1) ? QStringLiteral(", ") : QStringLiteral(" ");
        }
        if (paragraphs == Paragraphs::EveryHundredWords &&
            written - writtenAtBreak >= wordsPerParagraph) {
            text.back() = QLatin1Char('\n');
            writtenAtBreak = written;
        }
        QString word;
        if (random.chance(hitRate)) {
            word = random.pick(keywords);
            ++hits;
            written += static_cast<int>(word.count(QLatin1Char(' '))) + 1;
        } else {
            word = random.pick(fillerWords());
            ++written;
        }
        text += first ? capitalised(word) : word;
        --sentenceLeft;
    }
    text += QLatin1Char('.');
    if (stats) {
        stats->words += written;
        stats->hits += hits;
    }
    return text;
}

// --- SQLite, through its C interface: the schema files hold several statements each.

// Statements are finalized before their database closes, so closing cannot fail for them.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// Finalizing only repeats the outcome of the statement's last step, which was checked.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "bench_fixtures: %s\n", qUtf8Printable(what));
    std::exit(1);
}

void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        fail(QStringLiteral("SQL failed (%1): %2").arg(message, sql.left(80)));
    }
}

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

// A new database file made from one of the program's schema files.
Database createDatabase(const QString& path, const char* schema)
{
    if (QFile::exists(path) && !QFile::remove(path))
        fail(QStringLiteral("cannot replace %1").arg(path));
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw); // closes a handle SQLite returns even when opening failed
    if (opened != SQLITE_OK)
        fail(QStringLiteral("cannot create %1").arg(path));
    exec(db.get(), readFile(QStringLiteral(VELLORAN_SQL_DIR "/") + QLatin1String(schema)));
    return db;
}

Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot prepare %1").arg(QLatin1String(sql)));
    return Statement(raw);
}

void bound(int result)
{
    if (result != SQLITE_OK)
        fail(QStringLiteral("cannot bind a value: %1")
                 .arg(QString::fromUtf8(sqlite3_errstr(result))));
}

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT: SQLite copies the bytes, which go away at the end of this function.
    bound(sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT));
}

void step(sqlite3* db, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(QStringLiteral("insert failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    // Both only repeat the outcome of the step just checked.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

struct Keyword {
    QString keyword;
    QString description;
};

void writeKeywords(const QString& path, const std::vector<Keyword>& rows)
{
    const Database db = createDatabase(path, "schema-keywords.sql");
    exec(db.get(), QStringLiteral("BEGIN"));
    const Statement insert =
        prepare(db.get(), "INSERT INTO tblKeywords (Keyword, Description) VALUES (?, ?)");
    for (const Keyword& row : rows) {
        bindText(insert.get(), 1, row.keyword);
        bindText(insert.get(), 2, row.description);
        step(db.get(), insert.get());
    }
    exec(db.get(), QStringLiteral("COMMIT"));
}

struct Entry {
    int year;
    int month;
    int day;
    QString name;
    QString text;
};

void writeJournal(const QString& path, const std::vector<Entry>& entries)
{
    const Database db = createDatabase(path, "schema-dreams.sql");
    exec(db.get(), QStringLiteral("BEGIN"));
    const Statement insert = prepare(db.get(), "INSERT INTO tblDreams (Year, Month, Day, "
                                               "JournalName, JournalText) VALUES (?, ?, ?, ?, ?)");
    for (const Entry& entry : entries) {
        bound(sqlite3_bind_int(insert.get(), 1, entry.year));
        bound(sqlite3_bind_int(insert.get(), 2, entry.month));
        bound(sqlite3_bind_int(insert.get(), 3, entry.day));
        bindText(insert.get(), 4, entry.name);
        bindText(insert.get(), 5, entry.text);
        step(db.get(), insert.get());
    }
    exec(db.get(), QStringLiteral("COMMIT"));
}

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        fail(QStringLiteral("cannot write %1").arg(path));
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        fail(QStringLiteral("cannot create %1").arg(path));
}

QString entryName(Random& random)
{
    QStringList words;
    const int count = random.between(2, 5);
    for (int i = 0; i < count; ++i)
        words.append(random.pick(fillerWords()));
    return capitalised(words.join(QLatin1Char(' ')));
}

// An update file of `size` keywords: half taken from the dictionary (with a new meaning, some in
// other letter case), half new; in random order.
std::vector<Keyword> updateRows(Random& random, WordMaker& maker,
                                const std::vector<Keyword>& dictionary, int size)
{
    std::vector<int> indexes(dictionary.size());
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<int>(i);
    random.shuffle(indexes);
    std::vector<Keyword> rows;
    rows.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size / 2; ++i) {
        QString keyword =
            dictionary[static_cast<std::size_t>(indexes[static_cast<std::size_t>(i)])].keyword;
        if (random.chance(0.2))
            keyword = capitalised(keyword);
        rows.push_back({keyword, meaning(random, random.between(100, 200))});
    }
    while (static_cast<int>(rows.size()) < size)
        rows.push_back({maker.keyword(), meaning(random, random.between(100, 200))});
    random.shuffle(rows);
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QDir(QFile::decodeName(argv[1])).absolutePath();
    for (const char* folder : {"journal", "dict5000", "dict50000", "paragraph", "texts"})
        makeFolder(out + QLatin1Char('/') + QLatin1String(folder));
    QTextStream report(stdout);

    Random random(seed);
    WordMaker maker(random);

    std::vector<Keyword> dictionary;
    dictionary.reserve(dictionarySize);
    int phrases = 0;
    qint64 meaningLength = 0;
    for (int i = 0; i < dictionarySize; ++i) {
        Keyword row{maker.keyword(), meaning(random, random.between(100, 200))};
        phrases += row.keyword.contains(QLatin1Char(' ')) ? 1 : 0;
        meaningLength += row.description.size();
        dictionary.push_back(std::move(row));
    }
    std::vector<QString> allKeywords;
    std::vector<QString> smallKeywords;
    std::vector<Keyword> smallDictionary;
    for (std::size_t i = 0; i < dictionary.size(); ++i) {
        allKeywords.push_back(dictionary[i].keyword);
        // Every tenth keyword, so the small dictionary has the same mix of words and phrases.
        if (i % (dictionarySize / smallDictionarySize) == 0) {
            smallKeywords.push_back(dictionary[i].keyword);
            smallDictionary.push_back(dictionary[i]);
        }
    }
    writeKeywords(out + QStringLiteral("/journal/keywords.dll"), dictionary);
    writeKeywords(out + QStringLiteral("/dict50000/keywords.dll"), dictionary);
    writeKeywords(out + QStringLiteral("/dict5000/keywords.dll"), smallDictionary);
    report << "dictionary: " << dictionary.size() << " keywords, " << phrases
           << " phrases, meanings of " << meaningLength / dictionarySize
           << " characters on average; small dictionary: " << smallDictionary.size()
           << " keywords\n";

    // The analysed texts, each with its own hit rate between 1 and 5 %.
    struct Sample {
        int words;
        const std::vector<QString>* keywords;
        QString text;
    };
    std::vector<Sample> samples{
        {300, &allKeywords, {}}, {5000, &smallKeywords, {}}, {50000, &allKeywords, {}}};
    for (Sample& sample : samples) {
        const double rate = 0.01 + 0.04 * random.unit();
        TextStats stats;
        sample.text = dreamText(random, sample.words, rate, *sample.keywords, &stats);
        writeText(out + QStringLiteral("/texts/text-%1.txt").arg(sample.words), sample.text);
        report << "text-" << sample.words << ": " << stats.words << " words, " << stats.hits
               << " keyword hits (" << QString::number(100.0 * stats.hits / stats.words, 'f', 1)
               << " %), " << sample.text.size() << " characters\n";
    }
    writeJournal(out + QStringLiteral("/dict5000/Dreams.dll"),
                 {{2024, 3, 14, QStringLiteral("A long dream"), samples[1].text}});
    writeJournal(out + QStringLiteral("/dict50000/Dreams.dll"),
                 {{2024, 3, 14, QStringLiteral("A typical dream"), samples[0].text},
                  {2024, 3, 15, QStringLiteral("A very long dream"), samples[2].text}});

    // One dream of about a megabyte, written as one paragraph and as paragraphs of a hundred
    // words. Its own generator, so the fixtures above stay as they were.
    {
        const Random start(seed + 1);
        Random single = start;
        Random broken = start;
        TextStats stats;
        const double rate = 0.03;
        const QString oneParagraph =
            dreamText(single, megabyteWords, rate, smallKeywords, &stats, Paragraphs::None);
        const QString paragraphs = dreamText(broken, megabyteWords, rate, smallKeywords, nullptr,
                                             Paragraphs::EveryHundredWords);
        if (QString(paragraphs).replace(QLatin1Char('\n'), QLatin1Char(' ')) != oneParagraph ||
            oneParagraph.contains(QLatin1Char('\n')))
            fail(QStringLiteral("the two layouts of the long dream differ in more than breaks"));
        writeKeywords(out + QStringLiteral("/paragraph/keywords.dll"), smallDictionary);
        writeJournal(out + QStringLiteral("/paragraph/Dreams.dll"),
                     {{2024, 3, 16, QStringLiteral("One paragraph"), oneParagraph},
                      {2024, 3, 17, QStringLiteral("In paragraphs"), paragraphs}});
        report << "paragraph: " << stats.words << " words, " << stats.hits << " keyword hits, "
               << oneParagraph.toUtf8().size() << " bytes, as one paragraph and as "
               << paragraphs.count(QLatin1Char('\n')) + 1 << " paragraphs\n";
    }

    // The journal: entries on random days of 25 years, written in date order as a diary is.
    std::vector<QDate> dates;
    const QDate first(firstYear, 1, 1);
    const int days = static_cast<int>(first.daysTo(QDate(firstYear + years, 1, 1)));
    for (int i = 0; i < journalEntries; ++i)
        dates.push_back(first.addDays(random.below(days)));
    std::sort(dates.begin(), dates.end());
    std::vector<Entry> entries;
    entries.reserve(dates.size());
    TextStats journalStats;
    for (const QDate& date : dates) {
        const double rate = 0.01 + 0.04 * random.unit();
        entries.push_back(
            {date.year(), date.month(), date.day(), entryName(random),
             dreamText(random, random.between(50, 500), rate, allKeywords, &journalStats)});
    }
    writeJournal(out + QStringLiteral("/journal/Dreams.dll"), entries);
    report << "journal: " << entries.size() << " entries from "
           << dates.front().toString(Qt::ISODate) << " to " << dates.back().toString(Qt::ISODate)
           << ", " << journalStats.words << " words, " << journalStats.hits << " keyword hits\n";

    for (const int size : {2000, 20000}) {
        const std::vector<Keyword> rows = updateRows(random, maker, dictionary, size);
        writeKeywords(out + QStringLiteral("/update-%1.udj").arg(size), rows);
        report << "update-" << size << ".udj: " << rows.size() << " keywords, " << size / 2
               << " of them new\n";
    }
    return 0;
}
