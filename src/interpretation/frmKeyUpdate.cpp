#include "interpretation/frmKeyUpdate.h"

#include "common/AppInfo.h"
#include "data/Databases.h"
#include "data/DbError.h"
#include "interpretation/DictionaryImport.h"
#include "interpretation/UpdateFile.h"
#include "widgets/DatabaseAction.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"
#include "widgets/WindowSetup.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The list's hidden third column: "0" for a keyword the dictionary lacks, "1" for one it holds.
constexpr int markColumn = 2;

} // namespace

frmKeyUpdate::frmKeyUpdate(Databases& databases, Platform platform, QWidget* parent)
    : QDialog(parent)
    , m_db(databases)
    , m_platform(platform)
    , m_import(databases.cnKeywords())
{
    setUpWindow(*this, "frmKeyUpdate", Border::SizableDialog);

    // Centred over the window's width, so a longer count in the user's font is not cut off.
    lblInfo = named(new QLabel(QStringLiteral("Update Records"), this), "lblInfo");
    lblInfo->setAlignment(Qt::AlignCenter);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setFixedHeight(Twips::px(195));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    lblProgressbar = named(new QLabel(this), "lblProgressbar");
    ListView1 = named(new QTreeWidget(this), "ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels(
        {QStringLiteral("Keyword"), QStringLiteral("Description"), QString()});
    ListView1->setColumnHidden(markColumn, true);
    // The keyword column has its designed width, and more for long keywords when the window is
    // made larger (fitKeywordColumn); the description takes the rest of the list's.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setColumnWidth(0, Twips::px(1440));
    ListView1->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    ListView1->setUniformRowHeights(true);
    ListView1->setMinimumHeight(Twips::px(1000));

    // The selected keyword's meaning, wrapped: the list shows one line of it. Read like a label,
    // but long meanings scroll and the text can be copied.
    txtMeaning = named(new QPlainTextEdit(this), "txtMeaning");
    txtMeaning->setReadOnly(true);
    txtMeaning->setFrameShape(QFrame::NoFrame);
    txtMeaning->viewport()->setAutoFillBackground(false);
    txtMeaning->document()->setDocumentMargin(0);
    txtMeaning->setPlaceholderText(QStringLiteral("Select a keyword to read its whole meaning."));
    txtMeaning->setAccessibleName(QStringLiteral("Meaning of the selected keyword"));
    // Three lines, and a pixel more: the box scrolls as soon as its last line touches the edge.
    txtMeaning->setFixedHeight(3 * txtMeaning->fontMetrics().lineSpacing() + 1);
    // Out of the Tab order, which stays as designed: list, then the buttons.
    txtMeaning->setFocusPolicy(Qt::ClickFocus);

    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    cmdImport = named(new QPushButton(QStringLiteral("&Import"), this), "cmdImport");
    QFont bold = cmdImport->font();
    bold.setBold(true);
    cmdImport->setFont(bold);
    // The designed sizes, or larger where the caption needs it in the user's font, however small
    // the window is made.
    cmdCancel->setMinimumSize(Twips::size(1185, 465).expandedTo(cmdCancel->minimumSizeHint()));
    cmdImport->setMinimumSize(Twips::size(1275, 465).expandedTo(cmdImport->minimumSizeHint()));
    cmdCancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cmdImport->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The designed arrangement, top to bottom; the buttons stay at the bottom right.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    buttons->addSpacing(Twips::px(135));
    buttons->addWidget(cmdImport);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips::px(105), Twips::px(30), Twips::px(105), Twips::px(60));
    layout->setSpacing(Twips::px(60));
    layout->addWidget(lblInfo);
    layout->addWidget(ProgressBar1);
    layout->addWidget(lblProgressbar);
    layout->addWidget(ListView1, 1);
    layout->addWidget(txtMeaning);
    layout->addLayout(buttons);
    resize(Twips::size(4965, 4395));

    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this](const QTreeWidgetItem* current) { showMeaning(current); });
    connect(cmdImport, &QPushButton::clicked, this, &frmKeyUpdate::cmdImport_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmKeyUpdate::cmdCancel_Click);

    centreOnScreen(*this);
}

// Closing the window releases the update file's connection and its private copy.
frmKeyUpdate::~frmKeyUpdate() = default;

void frmKeyUpdate::message(const QString& text, QMessageBox::Icon icon)
{
    m_platform.messages.show(isVisible() ? this : parentWidget(),
                             MessageBoxRequest{text, AppInfo::applicationTitle(), icon,
                                               QMessageBox::Ok, QMessageBox::Ok});
}

bool frmKeyUpdate::importFile(Databases& databases, Platform platform, const QString& fileName,
                              QWidget* owner, std::function<void(int)> imported)
{
    auto window = std::make_unique<frmKeyUpdate>(databases, platform, owner);
    window->setFileName(fileName);
    window->m_imported = std::move(imported);
    {
        const DatabaseAction action(databases);
        if (!window->ProcessUpdateData())
            return false;
    }
    if (owner) {
        window->exec();
        return true;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window.release(); // deletes itself when closed
    return true;
}

bool frmKeyUpdate::ProcessUpdateData()
{
    try {
        m_update = std::make_unique<UpdateFile>(FileName);
    } catch (const DbError& error) {
        message(error.message(), QMessageBox::Warning);
        return false;
    }
    Recordset& rsUpdate = m_update->rows();
    if (rsUpdate.eof())
        return false; // the file's check refuses a file without rows, with its own message
    lblInfo->setText(QString::number(rsUpdate.recordCount()) + QStringLiteral(" updates(s) found"));
    ProgressBar1->setMinimum(0);
    FillUpdateList();
    try {
        MarkNewKeywords();
    } catch (const DbError& error) {
        message(QStringLiteral("The dream dictionary could not be read, so the update cannot be "
                               "offered.\n\n%1")
                    .arg(error.message()),
                QMessageBox::Warning);
        return false;
    }
    return true;
}

void frmKeyUpdate::FillUpdateList()
{
    Recordset& rsUpdate = m_update->rows();
    rsUpdate.moveFirst();
    ListView1->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(rsUpdate.recordCount());
    for (; !rsUpdate.eof(); rsUpdate.moveNext()) {
        const QString description = rsUpdate.field(u"Description").toString();
        auto* item =
            new QTreeWidgetItem(QStringList{rsUpdate.field(u"Keyword").toString(), description});
        item->setToolTip(1, description); // the whole meaning, past the column's edge
        items.append(item);
    }
    // Handed to the list in one step: a long update file is not drawn item by item.
    ListView1->addTopLevelItems(items);
}

void frmKeyUpdate::showMeaning(const QTreeWidgetItem* item)
{
    txtMeaning->setPlainText(item ? item->text(1) : QString());
}

void frmKeyUpdate::MarkNewKeywords()
{
    const bool dictionaryEmpty = m_import.dictionaryEmpty();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (dictionaryEmpty) {
            item->setCheckState(0, Qt::Unchecked);
            continue;
        }
        const bool exists = !m_import.isNew(item->text(0));
        item->setCheckState(0, exists ? Qt::Unchecked : Qt::Checked);
        item->setText(markColumn, exists ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // New keywords first; the sort keeps the file's keyword order within each group.
    ListView1->sortItems(markColumn, Qt::AscendingOrder);
}

void frmKeyUpdate::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitKeywordColumn();
}

// Long keywords show whole once the list has room for them: up to 30% of its width, which at the
// designed size is less than the designed width, and never less than that.
void frmKeyUpdate::fitKeywordColumn()
{
    const int designed = Twips::px(1440);
    const int room = ListView1->viewport()->width() * 3 / 10;
    ListView1->resizeColumnToContents(0);
    const int whole = ListView1->columnWidth(0);
    ListView1->setColumnWidth(0, std::max(designed, std::min(whole, room)));
}

void frmKeyUpdate::cmdImport_Click()
{
    bool anyChecked = false;
    for (int i = 0; i < ListView1->topLevelItemCount() && !anyChecked; ++i)
        anyChecked = ListView1->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (!anyChecked) {
        message(QStringLiteral("Dream Meanings Updated Successfully."), QMessageBox::Information);
        return;
    }
    const DatabaseAction action(m_db);
    ProgressBar1->setMaximum(m_update->rows().recordCount());
    ProgressBar1->setValue(0);
    ImportCheckedKeywords();
}

// Each checked keyword the dictionary lacks is added. After a failure the window stays, so the
// import can be tried again (keywords added by then are not added twice).
void frmKeyUpdate::ImportCheckedKeywords()
{
    std::vector<DictionaryImport::Keyword> checked;
    std::vector<int> rowOf; // each checked keyword's row in the list
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        checked.push_back({item->text(0), item->text(1)});
        rowOf.push_back(i);
    }
    const DictionaryImport::Outcome outcome = m_import.add(checked, [this, &rowOf](std::size_t n) {
        ProgressBar1->setValue(rowOf[n - 1] + 1);
        lblProgressbar->setText(QString::number(n) + QStringLiteral(" keyword(s)s imported"));
    });
    if (!outcome.failure.isEmpty()) {
        message(QStringLiteral("The import stopped after adding %1 keyword(s).\n\n%2")
                    .arg(outcome.added)
                    .arg(outcome.failure),
                QMessageBox::Warning);
        return;
    }
    ProgressBar1->setValue(ProgressBar1->maximum()); // every row was gone through
    if (m_imported)
        m_imported(outcome.added);
    message(QStringLiteral("Dream Meanings Updated Successfully."), QMessageBox::Information);
    accept();
}

void frmKeyUpdate::cmdCancel_Click()
{
    reject();
}
