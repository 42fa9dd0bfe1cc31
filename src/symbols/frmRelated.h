#pragma once

#include "symbols/frmSymbols.h"

#include <QDialog>

#include <optional>

class Databases;
class DreamList;
class QLabel;
class SymbolIndexer;

// The dreams related to the one in the main window: those sharing the most of its symbols, rare
// symbols weighing more. Found from the text as it stands, saved or not; the list is made again
// when the symbol index has caught up. Activating a dream asks the main window to show it.
class frmRelated final : public QDialog {
    Q_OBJECT
public:
    frmRelated(Databases& databases, SymbolIndexer& indexer,
               frmSymbols::DictionarySource dictionary, QWidget* parent);
    Q_DISABLE_COPY_MOVE(frmRelated)

    // Lists the dreams related to the one called `title`, whose text is `text`; `id` when it is
    // stored, so that it is not related to itself. Shows the window.
    void showFor(const QString& title, const QString& text, std::optional<qint64> id);

Q_SIGNALS:
    void dreamActivated(qint64 id);

private:
    void fill();

    Databases& m_db;
    SymbolIndexer& m_indexer;
    frmSymbols::DictionarySource m_dictionarySource;
    QString m_text;
    std::optional<qint64> m_id;
    bool m_indexing = false;

    QLabel* lblRelatedFor = nullptr;
    DreamList* lvRelated = nullptr;
    QLabel* lblRelatedNote = nullptr;
};
