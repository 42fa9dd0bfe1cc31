/*
 * Builds the whole journal page as one string and returns it as UTF-8, in three parts: a header
 * with the dream count and date range, a contents list, and the entries. Both the contents list
 * and the entries group consecutive entries by year and then by month. So entries must arrive
 * ordered, with each year's and each month's entries next to each other. Otherwise a year or month
 * shows up twice, with repeated ids. Month ids come from monthId, so the contents links and the
 * section ids always match.
 */
#include "archive/HtmlJournal.h"

#include <QStringBuilder>

namespace {

// Escaped for HTML, with control characters (which HTML does not allow) shown as replacement
// characters; line breaks and tabs stay and show, as the page keeps white space.
QString escaped(const QString& text)
{
    QString out = text.toHtmlEscaped();
    // The replacement runs after HTML escaping, which only touches &, <, >, quotes and
    // apostrophes. Surrogate halves lie above 0x9F and stay intact. What gets replaced is C0
    // controls except tab, LF and CR, plus DEL and the C1 range 0x7F–0x9F.
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n' && u != u'\t' && u != u'\r') || (u >= 0x7F && u <= 0x9F))
            c = QChar::ReplacementCharacter;
    }
    return out;
}

QString monthId(int year, int month)
{
    // The month is zero-padded to two digits, so month 3 of year Y gives "mY-03".
    return QStringLiteral("m%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

// The stylesheet is embedded in the page. pre-wrap keeps the entry text's own line breaks and
// spacing, and the print rules put the contents on its own page.
constexpr QLatin1String style(R"(
body { font-family: "DejaVu Serif", Georgia, serif; line-height: 1.5; color: #1d1d1d;
       background: #fff; max-width: 46em; margin: 2em auto; padding: 0 1em; }
h1 { font-size: 1.8em; margin-bottom: 0.2em; }
.summary { color: #555; margin-top: 0; }
nav ul { list-style: none; padding-left: 0; }
nav li { margin: 0.3em 0; }
nav a { color: #1a4c8b; }
h2 { border-bottom: 1px solid #bbb; margin-top: 2em; }
h3 { color: #444; }
article { margin: 1.2em 0 2em; }
h4 { margin: 0 0 0.4em; font-size: 1.1em; }
.date { display: block; font-weight: normal; font-size: 0.9em; color: #555; }
.name { display: block; }
.text { white-space: pre-wrap; overflow-wrap: anywhere; }
@media print {
  body { max-width: none; margin: 0; padding: 0; }
  nav { break-after: page; }
  h2, h3, h4 { break-after: avoid; }
  a { color: inherit; text-decoration: none; }
}
)");

} // namespace

namespace HtmlJournal {

QByteArray page(const std::vector<JournalEntry>& entries, const QString& title,
                const QLocale& locale)
{
    QString out;
    // The lang attribute comes from the locale's BCP 47 name. The title is escaped in both the
    // <title> and the <h1>.
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"") % locale.bcp47Name() %
           QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\">\n<title>") %
           escaped(title) % QStringLiteral("</title>\n<style>") % style %
           QStringLiteral("</style>\n</head>\n<body>\n<header>\n<h1>") % escaped(title) %
           QStringLiteral("</h1>\n<p class=\"summary\">");
    if (entries.empty()) {
        out += QStringLiteral("No dreams.");
    } else {
        // The range goes from the first entry to the last, so it reads earliest to latest only
        // when the entries are sorted.
        out += (entries.size() == 1 ? QStringLiteral("1 dream")
                                    : QStringLiteral("%1 dreams").arg(entries.size()));
        out += QStringLiteral(", ") % escaped(JournalEntries::longDate(entries.front(), locale)) %
               QStringLiteral(" to ") % escaped(JournalEntries::longDate(entries.back(), locale)) %
               QStringLiteral(".");
    }
    out += QStringLiteral("</p>\n</header>\n");

    // The contents: a line per year, its months with how many dreams each holds.
    out += QStringLiteral("<nav>\n<h2>Contents</h2>\n<ul>\n");
    // The outer loop never advances i itself; the inner for advances it past each month's run.
    // Example: (A,1),(A,1),(A,2),(B,1) gives "A: month 1 (2), month 2 (1)", then "B: month 1 (1)".
    for (std::size_t i = 0; i < entries.size();) {
        const int year = entries[i].year;
        out += QStringLiteral("<li><a href=\"#y%1\">%1</a>: ").arg(year);
        bool firstMonth = true;
        while (i < entries.size() && entries[i].year == year) {
            const int month = entries[i].month;
            std::size_t n = 0;
            for (; i < entries.size() && entries[i].year == year && entries[i].month == month; ++i)
                ++n;
            if (!firstMonth)
                out += QStringLiteral(", ");
            firstMonth = false;
            out += QStringLiteral("<a href=\"#") % monthId(year, month) % QStringLiteral("\">") %
                   escaped(locale.standaloneMonthName(month)) % QStringLiteral("</a> (") %
                   QString::number(n) % QStringLiteral(")");
        }
        out += QStringLiteral("</li>\n");
    }
    out += QStringLiteral("</ul>\n</nav>\n<main>\n");

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& entry = entries[i];
        // Month sections nest inside year sections. A new month closes the previous month's
        // section. A new year also closes the previous year's section, so two sections close at a
        // year change and one at a month change.
        const bool newYear = i == 0 || entries[i - 1].year != entry.year;
        const bool newMonth = newYear || entries[i - 1].month != entry.month;
        if (newMonth && i > 0)
            out += QStringLiteral("</section>\n");
        if (newYear) {
            if (i > 0)
                out += QStringLiteral("</section>\n");
            out += QStringLiteral("<section id=\"y%1\">\n<h2>%1</h2>\n").arg(entry.year);
        }
        if (newMonth)
            out += QStringLiteral("<section id=\"") % monthId(entry.year, entry.month) %
                   QStringLiteral("\">\n<h3>") %
                   escaped(JournalEntries::monthTitle(entry.year, entry.month, locale)) %
                   QStringLiteral("</h3>\n");
        out += QStringLiteral("<article>\n<h4><span class=\"date\">") %
               escaped(JournalEntries::longDate(entry, locale)) %
               QStringLiteral("</span><span class=\"name\" dir=\"auto\">") % escaped(entry.name) %
               QStringLiteral("</span></h4>\n<div class=\"text\" dir=\"auto\">") %
               escaped(entry.text) % QStringLiteral("</div>\n</article>\n");
    }
    // After the last entry, its month and year sections are both still open. An empty list never
    // opened any sections.
    if (!entries.empty())
        out += QStringLiteral("</section>\n</section>\n");
    out += QStringLiteral("</main>\n</body>\n</html>\n");
    // The UTF-8 encoding matches the charset declared in the page's meta tag.
    return out.toUtf8();
}

} // namespace HtmlJournal
