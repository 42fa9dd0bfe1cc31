#include "archive/MarkdownJournal.h"

#include "archive/ImportError.h"
#include "archive/JsonJournal.h"
#include "archive/Utf8.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr QByteArrayView fence("---");

// Whether a plain YAML value would read back as something else than `name`, or our own reader,
// which trims blanks and ends a line at a line break, would.
bool needsQuotes(const QString& name)
{
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace())
        return true;
    // Characters that begin something else in YAML than a plain value.
    static const QString indicators = QStringLiteral("-?:,[]{}#&*!|>'\"%@`");
    if (indicators.contains(name.front()))
        return true;
    if (name.contains(QStringLiteral(": ")) || name.contains(QStringLiteral(" #")) ||
        name.endsWith(QLatin1Char(':')))
        return true;
    // Line breaks and other controls, and marks an editor might drop, go escaped.
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xFEFF;
    });
}

// Characters other file systems refuse in names, or that separate folders.
bool refusedInFileNames(char16_t c)
{
    switch (c) {
    case u'/':
    case u'\\':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Marks that change the direction text is shown in: in a file name they can make
// "x\u202Edm.exe" show as "xexe.md".
bool directionControl(char16_t c)
{
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

int utf8Length(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    return c.isSurrogate() ? 2 : 3; // a pair of surrogates is one character of four bytes
}

QString trimmedOfDotsAndBlanks(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char('.') || text.back().isSpace()))
        text.chop(1);
    while (!text.isEmpty() && text.front().isSpace())
        text.remove(0, 1);
    return text;
}

// Reads a dream's file line by line, counting lines for messages.
class Lines final {
public:
    explicit Lines(QByteArrayView data)
        : m_data(data)
    {}

    // The next line without its line break; false at the end of the data.
    bool next(QByteArrayView& line)
    {
        if (m_pos >= m_data.size())
            return false;
        const qsizetype end = m_data.indexOf('\n', m_pos);
        const qsizetype stop = end < 0 ? m_data.size() : end;
        line = m_data.sliced(m_pos, stop - m_pos);
        m_crlf = line.endsWith('\r');
        if (m_crlf)
            line.chop(1);
        m_pos = end < 0 ? m_data.size() : end + 1;
        ++m_number;
        return true;
    }
    void skip(qsizetype bytes) { m_pos += bytes; }
    QByteArrayView rest() const { return m_data.sliced(m_pos); }
    int number() const { return m_number; }
    // Whether the last line read ended in a carriage return and a line feed.
    bool crlf() const { return m_crlf; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    int m_number = 0;
    bool m_crlf = false;
};

// The line, counted from `firstLine`, on which `bytes` stop being UTF-8.
int firstMalformedLine(QByteArrayView bytes, int firstLine)
{
    Lines lines(bytes);
    QByteArrayView line;
    while (lines.next(line)) {
        if (!strictUtf8(line))
            return firstLine + lines.number() - 1;
    }
    return firstLine;
}

QString headingText(const QString& text)
{
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : flat) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
            c == QChar(0x2029))
            c = QLatin1Char(' ');
    }
    return flat;
}

} // namespace

namespace MarkdownJournal {

QByteArray entryFile(const JournalEntry& entry)
{
    QByteArray out;
    out.reserve(entry.text.size() + entry.name.size() + 64);
    out.append("---\ndate: ");
    out.append(entry.isoDate().toLatin1());
    out.append("\nname: ");
    if (needsQuotes(entry.name))
        JsonJournal::appendString(out, entry.name);
    else
        out.append(entry.name.toUtf8());
    out.append("\n---\n\n");
    out.append(entry.text.toUtf8());
    out.append('\n');
    return out;
}

JournalEntry readEntryFile(QByteArrayView data, const QString& fileName)
{
    const auto refuse = [&fileName](int line, const QString& reason) {
        return ImportError(fileName, line, reason);
    };
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    Lines lines(data);
    QByteArrayView line;
    if (!lines.next(line) || line.trimmed() != fence)
        throw refuse(1, QStringLiteral("a dream's Markdown file begins with a line \"---\" that "
                                       "opens its front matter, and this one does not (a journal "
                                       "exported as one Markdown file is for reading and cannot "
                                       "be imported)"));
    int dateLine = 0;
    QDate date;
    int nameLine = 0;
    QString name;
    bool closed = false;
    while (lines.next(line)) {
        const QByteArrayView content = line.trimmed();
        if (content == fence) {
            closed = true;
            break;
        }
        if (content.isEmpty() || content.startsWith('#'))
            continue; // a blank line or a YAML comment
        const qsizetype colon = content.indexOf(':');
        if (colon < 0)
            throw refuse(
                lines.number(),
                QStringLiteral("the front matter holds a line that is not \"key: value\""));
        const QByteArrayView key = content.first(colon).trimmed();
        const QByteArrayView value = content.sliced(colon + 1).trimmed();
        // A value in quotes is read with JSON's escapes, which YAML's double quotes share.
        const auto text = [&]() -> QString {
            if (value.startsWith('"'))
                return JsonJournal::readString(value, fileName, lines.number());
            std::optional<QString> plain = strictUtf8(value);
            if (!plain)
                throw refuse(lines.number(), QStringLiteral("the front matter is not UTF-8 (the "
                                                            "file may have been saved in another "
                                                            "encoding)"));
            return *plain;
        };
        if (key == "date") {
            if (dateLine != 0)
                throw refuse(lines.number(), QStringLiteral("the front matter gives the date twice "
                                                            "(first on line %1)")
                                                 .arg(dateLine));
            dateLine = lines.number();
            const QString written = text();
            const QString problem = JournalEntries::readIsoDate(written, date);
            if (!problem.isEmpty())
                throw refuse(dateLine, QStringLiteral("the date \"%1\" %2").arg(written, problem));
        } else if (key == "name") {
            if (nameLine != 0)
                throw refuse(lines.number(), QStringLiteral("the front matter gives the name twice "
                                                            "(first on line %1)")
                                                 .arg(nameLine));
            nameLine = lines.number();
            name = text();
        }
        // Other keys (tags a notes program added) are left alone.
    }
    if (!closed)
        throw refuse(lines.number(), QStringLiteral("the front matter that begins on line 1 is "
                                                    "not closed by a line \"---\""));
    if (dateLine == 0)
        throw refuse(1, QStringLiteral("the front matter has no date (a line \"date: "
                                       "YYYY-MM-DD\")"));

    // The blank line after the front matter, then the text and the one line break that ends the
    // file.
    const bool crlf = lines.crlf();
    const int textLine = lines.number() + 1;
    QByteArrayView body = lines.rest();
    if (body.startsWith(crlf ? "\r\n" : "\n")) {
        body = body.sliced(crlf ? 2 : 1);
    }
    if (crlf && body.endsWith("\r\n"))
        body.chop(2);
    else if (body.endsWith('\n'))
        body.chop(1);
    std::optional<QString> text = strictUtf8(body);
    if (!text)
        throw refuse(firstMalformedLine(lines.rest(), textLine),
                     QStringLiteral("the text is not UTF-8 (the file may have been saved in "
                                    "another encoding)"));
    return JournalEntry::on(date, std::move(name), std::move(*text));
}

QString safeName(const QString& name, int maxBytes)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (directionControl(u))
            continue;
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            safe.append(QLatin1Char(' '));
        else if (refusedInFileNames(u))
            safe.append(QLatin1Char('_'));
        else
            safe.append(c);
    }
    safe = trimmedOfDotsAndBlanks(safe.simplified());

    // Cut between whole characters as the user sees them (a letter with its accents, an emoji
    // with its modifiers), where the name still fits.
    int bytes = 0;
    qsizetype fits = 0;
    bool cut = false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, safe);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        for (qsizetype i = start; i < end; ++i)
            bytes += utf8Length(safe[i]);
        if (bytes > maxBytes) {
            cut = true;
            break;
        }
        fits = end;
        start = end;
    }
    if (cut)
        safe = trimmedOfDotsAndBlanks(safe.left(fits));
    return safe;
}

QStringList fileNames(const std::vector<JournalEntry>& entries)
{
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    QSet<QString> taken; // case-folded, for file systems that do not tell case apart
    for (const JournalEntry& entry : entries) {
        const QString safe = safeName(entry.name);
        const QString stem = safe.isEmpty() ? entry.isoDate() : entry.isoDate() + u' ' + safe;
        QString name = stem + QStringLiteral(".md");
        for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
            name = QStringLiteral("%1 (%2).md").arg(stem).arg(n);
        taken.insert(name.toCaseFolded());
        names.append(name);
    }
    return names;
}

QByteArray document(const std::vector<JournalEntry>& entries, const QString& title,
                    const QLocale& locale)
{
    QString out;
    out += QStringLiteral("# ") + headingText(title) + QStringLiteral("\n");
    int year = 0;
    int month = 0;
    bool first = true;
    for (const JournalEntry& entry : entries) {
        if (first || entry.year != year) {
            out += QStringLiteral("\n## %1\n").arg(entry.year);
            month = 0;
        }
        if (first || entry.month != month)
            out += QStringLiteral("\n### ") +
                   JournalEntries::monthTitle(entry.year, entry.month, locale) + u'\n';
        first = false;
        year = entry.year;
        month = entry.month;
        out += QStringLiteral("\n#### ") + JournalEntries::longDate(entry, locale);
        if (!entry.name.isEmpty())
            out += QStringLiteral(" — ") + headingText(entry.name);
        out += QStringLiteral("\n\n") + entry.text;
        if (!entry.text.endsWith(u'\n'))
            out += u'\n';
    }
    return out.toUtf8();
}

} // namespace MarkdownJournal
