/*
 * Lists the given backup copies in a dialog, one row per copy in the order received, and lets the
 * user pick one to restore. Each row shows the copy's date, its dream count read through
 * JournalBackups::entryCount, and whether it was kept before a restore. A row's position matches
 * its copy's index in m_copies, which chosen() relies on; chosenDescription() reuses the count
 * stored in the row instead of reading the file again.
 */
#include "archive/frmRestore.h"

#include "data/DbError.h"
#include "widgets/Named.h"
#include "widgets/WindowSetup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Column indexes, in the order of the header labels set below.
enum Column { DateColumn, DreamsColumn, KindColumn };

} // namespace

frmRestore::frmRestore(std::vector<JournalBackups::Copy> copies, QWidget* parent)
    : QDialog(parent)
    , m_copies(std::move(copies))
{
    setUpWindow(*this, "frmRestore", Border::SizableDialog);
    setWindowTitle(QStringLiteral("Restore From Backup"));

    lblInfo = named(new QLabel(QStringLiteral("Choose the copy of your journal to go back to. "
                                              "The journal as it is now is kept first, as a "
                                              "copy of its own that you can restore in turn."),
                               this),
                    "lblInfo");
    lblInfo->setWordWrap(true);

    lvBackups = named(new QTreeWidget(this), "lvBackups");
    lvBackups->setRootIsDecorated(false);
    lvBackups->setUniformRowHeights(true);
    lvBackups->setHeaderLabels(
        {QStringLiteral("Made on"), QStringLiteral("Dreams"), QStringLiteral("Kind")});
    lvBackups->header()->setStretchLastSection(true);
    for (const JournalBackups::Copy& copy : m_copies) {
        QString dreams;
        // -1 marks a copy whose count could not be read; it is kept in the row's user data for
        // chosenDescription.
        qint64 count = -1;
        try {
            count = JournalBackups::entryCount(copy.path);
            dreams = QLocale().toString(count);
        } catch (const DbError& error) {
            // Listed all the same: the user sees it is there, and restoring it says why not.
            dreams = QStringLiteral("cannot be read");
            qWarning("%s", error.what());
        }
        auto* row = new QTreeWidgetItem(
            lvBackups, {QLocale().toString(copy.date, QLocale::LongFormat), dreams,
                        copy.beforeRestore ? QStringLiteral("The journal before a restore")
                                           : QStringLiteral("Daily copy")});
        row->setTextAlignment(DreamsColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setToolTip(DateColumn, copy.path);
        row->setData(DreamsColumn, Qt::UserRole, count);
    }
    // Sized after all rows exist, so each column fits its widest text.
    for (const int column : {DateColumn, DreamsColumn, KindColumn})
        lvBackups->resizeColumnToContents(column);
    // The first copy given starts selected, so Restore is ready at once; with no copies Restore
    // stays disabled.
    if (lvBackups->topLevelItemCount() > 0)
        lvBackups->setCurrentItem(lvBackups->topLevelItem(0));

    cmdRestore = named(new QPushButton(QStringLiteral("&Restore"), this), "cmdRestore");
    cmdRestore->setDefault(true);
    cmdRestore->setEnabled(lvBackups->currentItem() != nullptr);
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(lvBackups, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    // Restore is enabled only while a row is current, which chosen() and chosenDescription() both
    // need.
    connect(lvBackups, &QTreeWidget::currentItemChanged, this,
            [this](const QTreeWidgetItem* current) { cmdRestore->setEnabled(current != nullptr); });
    connect(lvBackups, &QTreeWidget::itemActivated, this, &frmRestore::accept);
    connect(cmdRestore, &QPushButton::clicked, this, &frmRestore::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRestore::reject);
}

const JournalBackups::Copy& frmRestore::chosen() const
{
    // The row index equals the vector index because rows are only added in m_copies order and the
    // list is not set to sort.
    return m_copies.at(std::size_t(lvBackups->indexOfTopLevelItem(lvBackups->currentItem())));
}

QString frmRestore::chosenDescription() const
{
    const QTreeWidgetItem* row = lvBackups->currentItem();
    const qint64 count = row->data(DreamsColumn, Qt::UserRole).toLongLong();
    // An unreadable copy is described by its date alone; otherwise a count of 120 gives "date (120
    // dreams)" and 1 gives "date (1 dream)".
    if (count < 0)
        return row->text(DateColumn);
    return QStringLiteral("%1 (%2)").arg(row->text(DateColumn),
                                         count == 1 ? QStringLiteral("1 dream")
                                                    : QStringLiteral("%1 dreams").arg(count));
}
