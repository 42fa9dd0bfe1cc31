/*
 * Builds the Export Journal dialog and keeps its Export button in step with what would be
 * exported. The constructor lays out one radio button per export format and a choice between the
 * whole journal and a date range, then restores the format chosen last from settings. Any change
 * to the range option or either date runs showCount, which counts the matching dreams through
 * JournalEntries::count. Once the dialog is accepted, the caller reads format() and range().
 */
#include "archive/frmExport.h"

#include "data/DbError.h"
#include "widgets/Named.h"
#include "widgets/WindowSetup.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Settings key holding the last format as an int, the same number that format's button carries as
// its id in the group.
const QString formatKey = QStringLiteral("ExportFormat");

// Date picker with a calendar popup that shows dates in the locale's short format.
QDateEdit* dateEdit(const QDate& date, const char* name, QWidget* parent)
{
    auto* edit = named(new QDateEdit(date, parent), name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    return edit;
}

} // namespace

frmExport::frmExport(Connection& journal, Platform platform, QWidget* parent)
    : QDialog(parent)
    , m_journal(journal)
    , m_platform(platform)
{
    setUpWindow(*this, "frmExport", Border::FixedDialog);
    setWindowTitle(QStringLiteral("Export Journal"));

    auto* formats = new QGroupBox(QStringLiteral("Export as"), this);
    optMarkdownFiles = named(
        new QRadioButton(QStringLiteral("&Markdown, one file per dream, in a folder"), formats),
        "optMarkdownFiles");
    optMarkdownFile =
        named(new QRadioButton(QStringLiteral("Markdown, all dreams in &one file"), formats),
              "optMarkdownFile");
    optJson =
        named(new QRadioButton(QStringLiteral("&JSON, to import into Velloran again"), formats),
              "optJson");
    optHtml =
        named(new QRadioButton(QStringLiteral("&Web page (HTML), to read and print"), formats),
              "optHtml");
    auto* formatRows = new QVBoxLayout(formats);
    auto* formatGroup = new QButtonGroup(this);
    // Each format's enum value doubles as its button id, so the saved setting maps straight back
    // to a button.
    const std::pair<QRadioButton*, JournalExport::Format> choices[] = {
        {optMarkdownFiles, JournalExport::Format::MarkdownFiles},
        {optMarkdownFile, JournalExport::Format::MarkdownFile},
        {optJson, JournalExport::Format::Json},
        {optHtml, JournalExport::Format::Html}};
    for (const auto& [option, format] : choices) {
        formatRows->addWidget(option);
        formatGroup->addButton(option, int(format));
    }
    // A stored value that no button has falls back to one file per dream; an absent setting reads
    // as 0 and picks the format whose id is 0, if any.
    const int last = m_platform.settings.value(formatKey).toInt();
    (formatGroup->button(last) ? formatGroup->button(last) : optMarkdownFiles)->setChecked(true);

    // The journal's first and last days to begin with; today when it has none the pickers show.
    QDate first = m_platform.clock.today();
    QDate lastDay = first;
    try {
        if (const auto span = JournalEntries::span(m_journal)) {
            first = span->first;
            lastDay = span->second;
        }
    } catch (const DbError& error) {
        // Only logged: the dialog still opens, with both pickers on today.
        qWarning("The journal's first and last days cannot be read: %s", error.what());
    }
    auto* dreams = new QGroupBox(QStringLiteral("Dreams"), this);
    optWholeJournal =
        named(new QRadioButton(QStringLiteral("The &whole journal"), dreams), "optWholeJournal");
    optDateRange = named(new QRadioButton(QStringLiteral("&From"), dreams), "optDateRange");
    dtpFrom = dateEdit(first, "dtpFrom", dreams);
    dtpTo = dateEdit(lastDay, "dtpTo", dreams);
    auto* toLabel = new QLabel(QStringLiteral("&to"), dreams);
    toLabel->setBuddy(dtpTo);
    // The whole journal is the starting choice, so the pickers stay disabled until the range
    // option turns them on.
    optWholeJournal->setChecked(true);
    dtpFrom->setEnabled(false);
    dtpTo->setEnabled(false);
    lblCount = named(new QLabel(dreams), "lblCount");
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(optDateRange);
    rangeRow->addWidget(dtpFrom);
    rangeRow->addWidget(toLabel);
    rangeRow->addWidget(dtpTo);
    rangeRow->addStretch(1);
    auto* dreamRows = new QVBoxLayout(dreams);
    dreamRows->addWidget(optWholeJournal);
    dreamRows->addLayout(rangeRow);
    dreamRows->addWidget(lblCount);

    cmdExport = named(new QPushButton(QStringLiteral("&Export..."), this), "cmdExport");
    cmdExport->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(formats);
    layout->addWidget(dreams);
    layout->addLayout(buttons);

    // Turning the range on or off changes which dreams count, so the total is refreshed along with
    // the pickers.
    connect(optDateRange, &QRadioButton::toggled, this, [this](bool range) {
        dtpFrom->setEnabled(range);
        dtpTo->setEnabled(range);
        showCount();
    });
    connect(dtpFrom, &QDateEdit::dateChanged, this, &frmExport::showCount);
    connect(dtpTo, &QDateEdit::dateChanged, this, &frmExport::showCount);
    connect(cmdExport, &QPushButton::clicked, this, &frmExport::cmdExport_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExport::reject);
    // Sets the first count and the Export button's state before the dialog shows.
    showCount();
}

// Checks the other three formats in turn; with none of them checked the answer is one file per
// dream, matching the constructor's fallback.
JournalExport::Format frmExport::format() const
{
    if (optMarkdownFile->isChecked())
        return JournalExport::Format::MarkdownFile;
    if (optJson->isChecked())
        return JournalExport::Format::Json;
    if (optHtml->isChecked())
        return JournalExport::Format::Html;
    return JournalExport::Format::MarkdownFiles;
}

DateRange frmExport::range() const
{
    // A default DateRange stands for the whole journal; otherwise both picker dates are returned
    // as they are, even when reversed, since showCount then keeps Export disabled.
    if (!optDateRange->isChecked())
        return {};
    return {dtpFrom->date(), dtpTo->date()};
}

// How many dreams the export would hold; nothing to export, nothing to press.
void frmExport::showCount()
{
    // Checked before counting, so a reversed range never reaches the query; the dates only matter
    // while the range option is on, as the pickers keep them while disabled.
    if (optDateRange->isChecked() && dtpFrom->date() > dtpTo->date()) {
        lblCount->setText(QStringLiteral("The first day is after the last."));
        cmdExport->setEnabled(false);
        return;
    }
    try {
        // For example, a count of 1 shows "1 dream to export." and enables Export, while 0
        // disables it.
        const qint64 count = JournalEntries::count(m_journal, range());
        lblCount->setText(count == 0   ? QStringLiteral("No dreams to export.")
                          : count == 1 ? QStringLiteral("1 dream to export.")
                                       : QStringLiteral("%1 dreams to export.").arg(count));
        cmdExport->setEnabled(count > 0);
    } catch (const DbError& error) {
        // Exporting reads the journal again and says why if it still cannot.
        lblCount->setText(QStringLiteral("The dreams cannot be counted now."));
        cmdExport->setEnabled(true);
        qWarning("%s", error.what());
    }
}

void frmExport::cmdExport_Click()
{
    // Saved before accept(), so the next dialog opens on this format whatever the caller then does
    // with the export.
    m_platform.settings.setValue(formatKey, int(format()));
    accept();
}
