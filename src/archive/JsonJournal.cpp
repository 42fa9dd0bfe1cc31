/*
 * Reads and writes the journal's JSON export. Reading runs a hand-written Parser over the bytes,
 * building a tree of Value nodes that each carry the line they began on. read() then checks that
 * tree field by field, so every refusal names the file and the line. Writing goes through Writer,
 * which appends a fixed layout to one buffer. take() empties that buffer, so a caller may drain it
 * between entries and stream a large journal; finish() must come last to close the list and the
 * object.
 */
#include "archive/JsonJournal.h"

#include "archive/ImportError.h"
#include "archive/Utf8.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// One parsed JSON value with the line it begins on, for messages that point into the file.
struct Value {
    // Null is the default kind, and literal("null") sets none, so a null value keeps it.
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    // The line where the value's first character stands, set before its contents are parsed.
    int line = 1;
    bool integral = false; // a number written without fraction or exponent
    double number = 0;
    QString string;
    std::vector<Value> items;  // an array's elements, or an object's member values
    std::vector<QString> keys; // an object's member names, in step with `items`
};

// Names a kind in the words the error messages use after "not" or "holds".
QString kindName(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Null:
        return QStringLiteral("null");
    case Value::Kind::Boolean:
        return QStringLiteral("true or false");
    case Value::Kind::Number:
        return QStringLiteral("a number");
    case Value::Kind::String:
        return QStringLiteral("a text in quotes");
    case Value::Kind::Array:
        return QStringLiteral("a list in brackets");
    case Value::Kind::Object:
        return QStringLiteral("an object in braces");
    }
    return QString();
}

// A reader of RFC 8259 JSON that counts lines as it goes. Strings are checked to be UTF-8; what
// is not JSON is refused with the line it is on.
class Parser final {
public:
    // Far deeper than a journal export nests (three levels), far below what the stack can take.
    static constexpr int maxDepth = 64;

    // Keeps pointers into `data` and a reference to `fileName`, so both must outlive the Parser.
    Parser(QByteArrayView data, const QString& fileName)
        : m_p(data.data())
        , m_end(data.data() + data.size())
        , m_fileName(fileName)
    {}

    // Parses the whole input as exactly one value; anything but blanks after it is refused.
    Value document()
    {
        // A byte order mark some editors write at the start.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        skipSpace();
        if (m_p == m_end)
            fail(QStringLiteral("the file is empty"));
        Value root = value(0);
        skipSpace();
        if (m_p != m_end)
            fail(QStringLiteral("there is more after the end of the journal (found %1)")
                     .arg(found()));
        return root;
    }

    // Exactly one string, with nothing but blanks around it.
    QString onlyString(int line)
    {
        // Line counting starts from the caller's `line`, so a failure reports a line counted from
        // there.
        m_line = line;
        skipSpace();
        if (m_p == m_end || *m_p != '"')
            fail(QStringLiteral("expected a text in quotes, found %1").arg(found()));
        QString text = string();
        skipSpace();
        if (m_p != m_end)
            fail(QStringLiteral("there is more after the closing quote (found %1)").arg(found()));
        return text;
    }

    [[noreturn]] void fail(const QString& reason) const
    {
        throw ImportError(m_fileName, m_line, reason);
    }

private:
    // Only '\n' advances the line count, so a CRLF line end counts once. Space, tab and '\r' are
    // skipped.
    void skipSpace()
    {
        for (; m_p != m_end; ++m_p) {
            if (*m_p == '\n')
                ++m_line;
            else if (*m_p != ' ' && *m_p != '\t' && *m_p != '\r')
                return;
        }
    }

    // What stands where something else was expected, as the user would look for it.
    QString found() const
    {
        if (m_p == m_end)
            return QStringLiteral("the end of the file (it may have been cut short)");
        const auto c = static_cast<unsigned char>(*m_p);
        // Printable ASCII is shown quoted as itself; control bytes, 0x7F and bytes above it are
        // shown in hex, such as "the byte 0xc3".
        if (c > 0x20 && c < 0x7F)
            return QStringLiteral("\"%1\"").arg(QLatin1Char(char(c)));
        return QStringLiteral("the byte 0x%1").arg(c, 2, 16, QLatin1Char('0'));
    }

    // Skips blanks, then consumes exactly `c` or fails, naming `what` as the thing expected.
    void expect(char c, const char* what)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            fail(QStringLiteral("expected %1, found %2").arg(QLatin1String(what), found()));
        ++m_p;
    }

    // Dispatches on the first character. Anything unrecognised goes to number(), which reports it
    // when it is no number either. `depth` counts the enclosing lists and objects.
    Value value(int depth)
    {
        skipSpace();
        if (m_p == m_end)
            fail(QStringLiteral("expected a value, found %1").arg(found()));
        Value result;
        result.line = m_line;
        switch (*m_p) {
        case '{':
            object(result, depth + 1);
            break;
        case '[':
            array(result, depth + 1);
            break;
        case '"':
            result.kind = Value::Kind::String;
            result.string = string();
            break;
        case 't':
            literal("true");
            result.kind = Value::Kind::Boolean;
            break;
        case 'f':
            literal("false");
            result.kind = Value::Kind::Boolean;
            break;
        case 'n':
            literal("null");
            break;
        default:
            number(result);
        }
        return result;
    }

    void object(Value& result, int depth)
    {
        // The root container sits at depth 1, so the 65th level of nesting is refused before
        // recursion could exhaust the stack.
        if (depth > maxDepth)
            fail(QStringLiteral("lists and objects are nested deeper than a journal nests them"));
        result.kind = Value::Kind::Object;
        ++m_p;
        skipSpace();
        // After a comma, a quoted name is required, so a trailing comma before "}" is refused.
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return;
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"')
                fail(QStringLiteral("expected a field name in quotes, found %1").arg(found()));
            // keys and items grow together. Repeated names are kept here and refused later by
            // members(), only for the names it asks for.
            result.keys.push_back(string());
            expect(':', "\":\" after the field name");
            result.items.push_back(value(depth));
            skipSpace();
            if (m_p != m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            expect('}', "\",\" or \"}\"");
            return;
        }
    }

    void array(Value& result, int depth)
    {
        if (depth > maxDepth)
            fail(QStringLiteral("lists and objects are nested deeper than a journal nests them"));
        result.kind = Value::Kind::Array;
        ++m_p;
        skipSpace();
        // After a comma, a value is required, so "[1,]" is refused where "]" stands.
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return;
        }
        for (;;) {
            result.items.push_back(value(depth));
            skipSpace();
            if (m_p != m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            expect(']', "\",\" or \"]\"");
            return;
        }
    }

    // The whole word must match: "tru" at the end of the file fails here. Nothing after the word
    // is checked, so "truex" fails later at the separator the caller expects.
    void literal(const char* word)
    {
        const std::size_t length = std::strlen(word);
        if (std::size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            fail(QStringLiteral("expected a value, found %1").arg(found()));
        m_p += length;
    }

    // Follows JSON's number grammar: an optional minus, then a single 0 or a run of digits, then
    // an optional fraction and exponent. A leading zero ends the integer part, so in "01" only "0"
    // is read and the "1" is left for the caller to refuse.
    void number(Value& result)
    {
        const char* const start = m_p;
        const auto digits = [this] {
            const char* const first = m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p != first;
        };
        if (*m_p == '-')
            ++m_p;
        if (m_p != m_end && *m_p == '0')
            ++m_p;
        else if (!digits()) {
            // Rewinds so that found() shows the first character of the bad value, such as "-" in
            // "-x".
            m_p = start;
            fail(QStringLiteral("expected a value, found %1").arg(found()));
        }
        result.integral = true;
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            result.integral = false;
            if (!digits())
                fail(QStringLiteral("a number has no digits after its decimal point"));
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            result.integral = false;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                fail(QStringLiteral("a number has no digits in its exponent"));
        }
        result.kind = Value::Kind::Number;
        result.number = QByteArray(start, m_p - start).toDouble();
    }

    [[noreturn]] void failInsideString(unsigned char c) const
    {
        // A raw line break gets its own message, since it usually means a closing quote is
        // missing.
        if (c == '\n' || c == '\r')
            fail(QStringLiteral("a text in quotes runs past the end of its line (a line break in "
                                "a text is written \\n)"));
        fail(QStringLiteral("a text in quotes holds the control character 0x%1, which JSON "
                            "writes as \\u%2")
                 .arg(c, 2, 16, QLatin1Char('0'))
                 .arg(c, 4, 16, QLatin1Char('0')));
    }

    // Reads four hexadecimal digits in either case: "00E9" and "00e9" both give 0xE9.
    unsigned hex4()
    {
        if (m_end - m_p < 4)
            fail(QStringLiteral("a \\u in a text in quotes needs four hexadecimal digits"));
        unsigned code = 0;
        for (int i = 0; i < 4; ++i, ++m_p) {
            const char c = *m_p;
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= unsigned(c - 'A' + 10);
            else
                fail(QStringLiteral("a \\u in a text in quotes needs four hexadecimal digits"));
        }
        return code;
    }

    // Encodes one code point as UTF-8: 0xE9 takes two bytes (0xC3 0xA9), 0x1F600 takes four. No
    // surrogate half reaches it, because escapedCharacter refuses them.
    static void appendUtf8(QByteArray& out, char32_t code)
    {
        if (code < 0x80) {
            out.append(char(code));
        } else if (code < 0x800) {
            out.append(char(0xC0 | (code >> 6)));
            out.append(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.append(char(0xE0 | (code >> 12)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        } else {
            out.append(char(0xF0 | (code >> 18)));
            out.append(char(0x80 | ((code >> 12) & 0x3F)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        }
    }

    // At the opening quote; ends after the closing one.
    QString string()
    {
        ++m_p;
        const char* const start = m_p;
        // Most names and many texts need no unescaping: decoded straight from the file.
        while (m_p != m_end && *m_p != '"' && *m_p != '\\') {
            if (static_cast<unsigned char>(*m_p) < 0x20)
                failInsideString(static_cast<unsigned char>(*m_p));
            ++m_p;
        }
        if (m_p == m_end)
            fail(QStringLiteral("the file ends inside a text in quotes (it may have been cut "
                                "short)"));
        // Fast path: with no escape before the closing quote, the bytes between the quotes are
        // decoded in place, and m_p steps past the quote.
        if (*m_p == '"')
            return decode(QByteArrayView(start, m_p++));

        // Slow path: raw bytes and unescaped characters are gathered as UTF-8 and decoded once at
        // the closing quote.
        QByteArray bytes(start, m_p - start);
        for (;;) {
            const char* const run = m_p;
            while (m_p != m_end && *m_p != '"' && *m_p != '\\' &&
                   static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            bytes.append(run, m_p - run);
            if (m_p == m_end)
                fail(QStringLiteral("the file ends inside a text in quotes (it may have been cut "
                                    "short)"));
            if (*m_p == '"') {
                ++m_p;
                return decode(bytes);
            }
            // Only a control byte can stop the run without being a quote or a backslash.
            if (*m_p != '\\')
                failInsideString(static_cast<unsigned char>(*m_p));
            ++m_p;
            if (m_p == m_end)
                fail(QStringLiteral("the file ends inside a text in quotes (it may have been cut "
                                    "short)"));
            const char escaped = *m_p++;
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                bytes.append(escaped);
                break;
            case 'b':
                bytes.append('\b');
                break;
            case 'f':
                bytes.append('\f');
                break;
            case 'n':
                bytes.append('\n');
                break;
            case 'r':
                bytes.append('\r');
                break;
            case 't':
                bytes.append('\t');
                break;
            case 'u':
                appendUtf8(bytes, escapedCharacter());
                break;
            default:
                // Steps back onto the character after the backslash so the message shows it.
                --m_p;
                fail(QStringLiteral("a text in quotes holds \\%1, which is not an escape JSON "
                                    "knows")
                         .arg(found()));
            }
        }
    }

    // After "\u": one character, from two escapes when it lies beyond the first 65,536.
    char32_t escapedCharacter()
    {
        const unsigned first = hex4();
        // A low half can never start a character.
        if (first >= 0xDC00 && first <= 0xDFFF)
            fail(QStringLiteral("a text in quotes holds \\u%1, half of a character without its "
                                "first half")
                     .arg(first, 4, 16, QLatin1Char('0')));
        if (first < 0xD800 || first > 0xDBFF)
            return first;
        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
            fail(QStringLiteral("a text in quotes holds \\u%1, half of a character without its "
                                "second half")
                     .arg(first, 4, 16, QLatin1Char('0')));
        m_p += 2;
        const unsigned second = hex4();
        if (second < 0xDC00 || second > 0xDFFF)
            fail(QStringLiteral("a text in quotes holds \\u%1, half of a character without its "
                                "second half")
                     .arg(first, 4, 16, QLatin1Char('0')));
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    QString decode(QByteArrayView bytes) const
    {
        // An empty result from strictUtf8 means it does not accept the bytes; that is refused as
        // text that is not UTF-8.
        std::optional<QString> text = strictUtf8(bytes);
        if (!text)
            fail(QStringLiteral("a text in quotes is not UTF-8 (the file may have been saved in "
                                "another encoding)"));
        return std::move(*text);
    }

    // m_p only moves forward toward m_end; m_line is the line m_p stands on.
    const char* m_p;
    const char* const m_end;
    const QString& m_fileName;
    int m_line = 1;
};

// The member values of `object` named by `names`, in that order (null where missing). A name
// given twice is refused.
template <std::size_t N>
std::array<Value*, N> members(Value& object, const std::array<const char*, N>& names,
                              const QString& fileName, const QString& what)
{
    // Each found[n] points into object.items, so it lasts only as long as that object and its
    // items.
    std::array<Value*, N> found{};
    // Names not asked for are ignored. A second occurrence of an asked-for name is refused at that
    // occurrence's line.
    for (std::size_t i = 0; i < object.keys.size(); ++i) {
        for (std::size_t n = 0; n < N; ++n) {
            if (object.keys[i] != QLatin1String(names[n]))
                continue;
            if (found[n])
                throw ImportError(fileName, object.items[i].line,
                                  QStringLiteral("%1 gives the field \"%2\" twice")
                                      .arg(what, QLatin1String(names[n])));
            found[n] = &object.items[i];
        }
    }
    return found;
}

// Whether one of the eight bytes of `word` is a quote, a backslash or a control character, the
// bytes JSON escapes. (Each test sets a byte's high bit where it found one; bytes of 0x80 and
// above never count as control characters.)
constexpr bool needsEscape(quint64 word)
{
    // Multiplying by `ones` repeats a byte in every lane: ones * '"' fills all eight bytes with
    // the quote.
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](quint64 v) {
        return (v - ones) & ~v & highs;
    };
    // The result only ends the eight-byte scan; the byte loop in appendUtf8 finds which byte
    // matched. Byte order does not matter, since all that counts is whether any lane is flagged.
    return (hasZeroByte(word ^ (ones * '"')) | hasZeroByte(word ^ (ones * '\\')) |
            ((word - ones * 0x20) & ~word & highs)) != 0;
}

// The date as YYYY-MM-DD, written straight into `out`.
void appendDate(QByteArray& out, int year, int month, int day)
{
    // Years below zero or beyond four digits take the isoDate() path. The others are written digit
    // by digit: 2024, 3, 5 gives "2024-03-05".
    if (year < 0 || year > 9999) {
        out.append(JournalEntry{year, month, day, {}, {}}.isoDate().toLatin1());
        return;
    }
    const char digits[] = {char('0' + year / 1000),
                           char('0' + year / 100 % 10),
                           char('0' + year / 10 % 10),
                           char('0' + year % 10),
                           '-',
                           char('0' + month / 10 % 10),
                           char('0' + month % 10),
                           '-',
                           char('0' + day / 10 % 10),
                           char('0' + day % 10)};
    out.append(digits, sizeof digits);
}

[[noreturn]] void refuse(const QString& fileName, int line, const QString& reason)
{
    throw ImportError(fileName, line, reason);
}

} // namespace

namespace JsonJournal {

void appendString(QByteArray& out, const QString& text)
{
    appendUtf8(out, text.toUtf8());
}

void appendUtf8(QByteArray& out, QByteArrayView utf8)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    // QString::fromUtf8 replaces each invalid sequence with U+FFFD. The re-encoded bytes are then
    // valid, so the call through appendString comes back here only once more.
    if (!utf8.isValidUtf8()) {
        // Another program stored bytes that are not text: written as the program shows them.
        appendString(out, QString::fromUtf8(utf8));
        return;
    }
    out.append('"');
    const char* p = utf8.constData();
    const char* const end = p + utf8.size();
    while (p != end) {
        const char* const run = p;
        // Eight bytes at a time while none of them needs escaping: a journal's texts are long
        // and their escapes few, so the export costs little more than writing the file.
        for (quint64 word = 0; end - p >= 8; p += 8) {
            std::memcpy(&word, p, 8);
            if (needsEscape(word))
                break;
        }
        // Bytes of 0x80 and above pass through unchanged as UTF-8, and '/' is not escaped.
        while (p != end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        const auto c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            out.append("\\u00");
            out.append(hexDigits[c >> 4]);
            out.append(hexDigits[c & 0xF]);
        }
    }
    out.append('"');
}

// Writes the header and opens the entries list; nothing is closed until finish().
Writer::Writer()
{
    m_out.append("{\n  \"format\": \"");
    m_out.append(formatName);
    m_out.append("\",\n  \"version\": ");
    m_out.append(QByteArray::number(formatVersion));
    m_out.append(",\n  \"entries\": [");
}

void Writer::beginEntry(int year, int month, int day)
{
    // m_first decides whether a comma goes before the entry, so no comma follows the last element.
    m_out.append(m_first ? "\n    {\n      \"date\": \"" : ",\n    {\n      \"date\": \"");
    m_first = false;
    appendDate(m_out, year, month, day);
    m_out.append("\",\n      \"name\": ");
}

void Writer::add(const JournalEntry& entry)
{
    beginEntry(entry.year, entry.month, entry.day);
    appendString(m_out, entry.name);
    m_out.append(",\n      \"text\": ");
    appendString(m_out, entry.text);
    m_out.append("\n    }");
}

// Same layout as the JournalEntry overload, but the name and text are copied from stored UTF-8
// without passing through QString.
void Writer::add(const StoredEntry& entry)
{
    beginEntry(entry.year, entry.month, entry.day);
    appendUtf8(m_out, entry.name);
    m_out.append(",\n      \"text\": ");
    appendUtf8(m_out, entry.text);
    m_out.append("\n    }");
}

void Writer::finish()
{
    // With no entry added, the list closes on its own line as "entries": [].
    m_out.append(m_first ? "]\n}\n" : "\n  ]\n}\n");
}

QByteArray Writer::take()
{
    // Hands over what has been written and leaves the buffer empty. Later appends start a new
    // piece, and the pieces written in order form the whole file.
    return std::exchange(m_out, QByteArray());
}

QByteArray write(const std::vector<JournalEntry>& entries)
{
    // One Writer builds the whole file in memory; take() returns all of it at once.
    Writer writer;
    for (const JournalEntry& entry : entries)
        writer.add(entry);
    writer.finish();
    return writer.take();
}

std::vector<JournalEntry> read(QByteArrayView data, const QString& fileName)
{
    Parser parser(data, fileName);
    Value root = parser.document();
    if (root.kind != Value::Kind::Object)
        refuse(fileName, root.line,
               QStringLiteral("a journal export is an object in braces; this file "
                              "holds %1")
                   .arg(kindName(root.kind)));
    // Fields are looked up by name, so their order in the file does not matter and other fields
    // are ignored.
    const auto [format, version, list] =
        members<3>(root, {"format", "version", "entries"}, fileName, QStringLiteral("the journal"));
    if (!format)
        refuse(fileName, root.line,
               QStringLiteral("this is not a Velloran journal export: it has no "
                              "\"format\" field"));
    if (format->kind != Value::Kind::String || format->string != QLatin1String(formatName))
        refuse(fileName, format->line,
               QStringLiteral("this is not a Velloran journal export: its "
                              "\"format\" is not \"%1\"")
                   .arg(QLatin1String(formatName)));
    if (!version)
        refuse(fileName, root.line, QStringLiteral("the journal export has no \"version\" field"));
    if (version->kind != Value::Kind::Number)
        refuse(fileName, version->line,
               QStringLiteral("the \"version\" must be a whole number, not %1")
                   .arg(kindName(version->kind)));
    // A version written 1.0 or 1e0 is refused too, since integral records how the number was
    // written.
    if (!version->integral || version->number < 1)
        refuse(fileName, version->line,
               QStringLiteral("there is no version %1 of the journal format").arg(version->number));
    if (version->number > formatVersion)
        refuse(fileName, version->line,
               QStringLiteral("the file is written in version %1 of the journal format, newer "
                              "than this Velloran reads (version %2); a later Velloran reads it")
                   .arg(version->number)
                   .arg(formatVersion));
    if (!list)
        refuse(fileName, root.line, QStringLiteral("the journal export has no \"entries\" field"));
    if (list->kind != Value::Kind::Array)
        refuse(fileName, list->line,
               QStringLiteral("the \"entries\" must be a list in brackets, not %1")
                   .arg(kindName(list->kind)));

    std::vector<JournalEntry> entries;
    entries.reserve(list->items.size());
    for (std::size_t i = 0; i < list->items.size(); ++i) {
        Value& item = list->items[i];
        // Entries are counted from 1 in the messages.
        const QString which = QStringLiteral("entry %1").arg(i + 1);
        if (item.kind != Value::Kind::Object)
            refuse(fileName, item.line,
                   QStringLiteral("%1 must be an object in braces, not %2")
                       .arg(which, kindName(item.kind)));
        const std::array<Value*, 3> fields =
            members<3>(item, {"date", "name", "text"}, fileName, which);
        // Each of the three fields must be present and a string; the first one missing or of the
        // wrong kind is refused.
        for (std::size_t f = 0; f < fields.size(); ++f) {
            static constexpr std::array<const char*, 3> names{"date", "name", "text"};
            if (!fields[f])
                refuse(
                    fileName, item.line,
                    QStringLiteral("%1 has no \"%2\" field").arg(which, QLatin1String(names[f])));
            if (fields[f]->kind != Value::Kind::String)
                refuse(fileName, fields[f]->line,
                       QStringLiteral("the \"%1\" of %2 must be a text in "
                                      "quotes, not %3")
                           .arg(QLatin1String(names[f]), which, kindName(fields[f]->kind)));
        }
        QDate date;
        // An empty result means `date` was filled; otherwise the text completes "the date ... of
        // entry n".
        const QString problem = JournalEntries::readIsoDate(fields[0]->string, date);
        if (!problem.isEmpty())
            refuse(
                fileName, fields[0]->line,
                QStringLiteral("the date \"%1\" of %2 %3").arg(fields[0]->string, which, problem));
        // The parsed strings are moved out of the tree, which is discarded when read() returns.
        entries.push_back(
            JournalEntry::on(date, std::move(fields[1]->string), std::move(fields[2]->string)));
    }
    return entries;
}

// Parses `quoted` as one JSON string standing alone, counting lines from `line` so a failure
// points to where the caller found it.
QString readString(QByteArrayView quoted, const QString& fileName, int line)
{
    return Parser(quoted, fileName).onlyString(line);
}

} // namespace JsonJournal
