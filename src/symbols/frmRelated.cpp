/*
 * Dialog listing the dreams that share symbols with a given text. showFor stores the text and id,
 * asks the indexer to catch up, fills the list at once and shows the window. fill counts the
 * dictionary's symbols in the text itself, asks RelatedDreams for matches if a symbol index
 * exists, and clears m_indexing only when the index had no backlog. While m_indexing is set, a
 * completed indexing run refills a visible dialog and a failed one puts its message in the note.
 */
#include "symbols/frmRelated.h"

#include "common/AppInfo.h"
#include "data/Databases.h"
#include "data/DbError.h"
#include "symbols/DreamList.h"
#include "symbols/RelatedDreams.h"
#include "symbols/SymbolDictionary.h"
#include "symbols/SymbolIndex.h"
#include "symbols/SymbolIndexer.h"
#include "widgets/DatabaseAction.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"
#include "widgets/WindowSetup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmRelated::frmRelated(Databases& databases, SymbolIndexer& indexer,
                       frmSymbols::DictionarySource dictionary, QWidget* parent)
    : QDialog(parent)
    , m_db(databases)
    , m_indexer(indexer)
    , m_dictionarySource(std::move(dictionary))
{
    setUpWindow(*this, "frmRelated", Border::SizableDialog);
    setWindowTitle(QStringLiteral("Related Dreams - %1").arg(AppInfo::windowCaption()));
    lblRelatedFor = named(new QLabel(this), "lblRelatedFor");
    lblRelatedFor->setWordWrap(true);
    // Plain text, so a title or a database message is never read as markup.
    lblRelatedFor->setTextFormat(Qt::PlainText);
    lvRelated = named(new DreamList({QStringLiteral("Shares")}, this), "lvRelated");
    lblRelatedNote = named(new QLabel(this), "lblRelatedNote");
    lblRelatedNote->setWordWrap(true);
    lblRelatedNote->setTextFormat(Qt::PlainText);
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblRelatedNote, 1);
    bottom->addWidget(close);
    auto* page = new QVBoxLayout(this);
    page->addWidget(lblRelatedFor);
    page->addWidget(lvRelated, 1);
    page->addLayout(bottom);
    resize(Twips::size(7500, 4500));

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(lvRelated, &DreamList::dreamActivated, this, &frmRelated::dreamActivated);
    connect(&m_indexer, &SymbolIndexer::finished, this, [this](bool complete) {
        // Refilled only when the last fill saw an index that was not current, the run completed,
        // and the dialog is visible.
        if (m_indexing && complete && isVisible())
            fill();
    });
    connect(&m_indexer, &SymbolIndexer::failed, this, [this](const QString& message) {
        // A failure is reported only while the dialog is still waiting on the index.
        if (m_indexing)
            lblRelatedNote->setText(
                QStringLiteral("The symbol index could not be brought up to date: %1")
                    .arg(message));
    });
}

void frmRelated::showFor(const QString& title, const QString& text, std::optional<qint64> id)
{
    lblRelatedFor->setText(
        QStringLiteral("Dreams sharing the most symbols with \u201c%1\u201d, rare symbols "
                       "weighing more:")
            .arg(title));
    m_text = text;
    m_id = id;
    // Set before fill, which clears it if the index turns out current.
    m_indexing = true;
    m_indexer.catchUp(); // made on first use; the list is made again once it is current
    fill();
    show();
    raise();
    activateWindow();
}

void frmRelated::fill()
{
    // Cleared first, so every early return leaves an empty list.
    lvRelated->clear();
    const std::shared_ptr<const SymbolDictionary> dictionary = m_dictionarySource();
    if (!dictionary) {
        lblRelatedNote->setText(QStringLiteral("The dream dictionary could not be read."));
        return;
    }
    const SymbolVocabulary& vocabulary = dictionary->vocabulary();
    // The symbols come from the text as given, so an unsaved edit is related as it stands.
    const auto symbols = vocabulary.count(m_text);
    if (symbols.empty()) {
        lblRelatedNote->setText(QStringLiteral("No symbol of the dictionary is in this dream."));
        return;
    }
    const DatabaseAction action(m_db);
    try {
        Connection& journal = m_db.cnDreams();
        // A partial index still gives a list, but m_indexing stays set so it is made again when
        // indexing completes.
        const bool current = SymbolIndex::exists(journal) && SymbolIndex::backlog(journal) == 0;
        // With no index, nothing is asked and the list stays empty under the indexing note.
        if (SymbolIndex::exists(journal)) {
            for (const RelatedDreams::Dream& dream :
                 RelatedDreams::find(journal, vocabulary, symbols, m_id)) {
                QStringList shared;
                for (const int symbol : dream.shared)
                    shared.append(dictionary->keyword(symbol));
                lvRelated->addDream(dream.id, dream.date, dream.name,
                                    {shared.join(QStringLiteral(", "))});
            }
        }
        m_indexing = !current;
        // Indexing is told before an empty result, and a current, non-empty list needs no note.
        lblRelatedNote->setText(
            !current ? QStringLiteral("The journal is being indexed; the list is completed when "
                                      "that is done.")
            : lvRelated->topLevelItemCount() == 0
                ? QStringLiteral("No other dream shares a symbol with this one.")
                : QString());
    } catch (const DbError& error) {
        // m_indexing keeps its earlier value here, so a completed indexing run may still refill
        // the list.
        lblRelatedNote->setText(
            QStringLiteral("The related dreams could not be read.\n%1").arg(error.message()));
    }
    // The first related dream, if any, is made current, after an error as well.
    if (lvRelated->topLevelItemCount() > 0)
        lvRelated->setCurrentItem(lvRelated->topLevelItem(0));
}
