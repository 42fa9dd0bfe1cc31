#pragma once

#include "data/Connection.h"
#include "platform/Platform.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

class Databases;
class DreamList;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QSplitter;
class QTabWidget;
class QTableView;
class SymbolChart;
class SymbolDictionary;
class SymbolIndexer;
class SymbolTableModel;

// The Symbols window: every dictionary symbol that occurs in the journal, with the dreams it
// occurs in, its first and last date and its trend over the last twelve months, sortable and
// filtered by what is typed. A chosen symbol shows its meaning and its dreams, newest first; a
// chosen dream, the dreams related to it. Activating a dream asks the main window to show it.
// Opening the window brings the symbol index up to date, in the background; the lists follow
// when that is done.
class frmSymbols final : public QWidget {
    Q_OBJECT
public:
    // The dictionary as it is now; null when it cannot be read.
    using DictionarySource = std::function<std::shared_ptr<const SymbolDictionary>()>;

    frmSymbols(Databases& databases, Platform platform, SymbolIndexer& indexer,
               DictionarySource dictionary, QWidget* parent);
    ~frmSymbols() override;
    Q_DISABLE_COPY_MOVE(frmSymbols)

    // Reads the statistics again; the chosen symbol and the filter stay.
    void refresh();

Q_SIGNALS:
    void dreamActivated(qint64 id);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void symbolChosen();
    void dreamChosen();
    void indexing(qint64 done, qint64 total);
    void indexed(bool complete, bool cancelled, bool changed);
    void tellNote();
    void drawChart();
    QString chosenKey() const;
    void choose(const QString& key);

    Databases& m_db;
    Platform m_platform;
    SymbolIndexer& m_indexer;
    DictionarySource m_dictionarySource;
    std::shared_ptr<const SymbolDictionary> m_dictionary;
    // The journal and the day the lists were read at.
    Connection::ChangeStamp m_readStamp;
    QDate m_readDay;
    QString m_indexNote; // what the index is doing
    QString m_countNote; // what the lists hold
    QString m_failure;   // why they could not be read

    QLineEdit* txtSymbolFilter = nullptr;
    QLabel* lblSymbolsNote = nullptr;
    QTabWidget* tabSymbols = nullptr;
    QSplitter* splSymbols = nullptr;
    QTableView* tblSymbols = nullptr;
    SymbolTableModel* m_model = nullptr;
    QSortFilterProxyModel* m_filtered = nullptr;
    QLabel* lblSymbolMeaning = nullptr;
    DreamList* lvSymbolDreams = nullptr;
    DreamList* lvRelatedDreams = nullptr;
    QWidget* m_chartPage = nullptr;
    SymbolChart* m_chart = nullptr; // made when first drawn
    bool m_chartRangeSet = false;
    bool m_chartStale = true;
};
