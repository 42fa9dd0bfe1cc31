#pragma once

#include "journal/SearchQuery.h"

#include <QWidget>

#include <functional>
#include <optional>

class JournalSearch;
class QLabel;
class QLineEdit;
class QListView;
class QTimer;
class SearchResults;

// The search field over the journal tree and, while it holds a query, the entries found in place
// of the tree: newest first, those named by the words first, each with a snippet of its text.
// Searches as the user types, a moment after the last key.
class SearchPanel final : public QWidget {
    Q_OBJECT

public:
    explicit SearchPanel(QWidget* parent = nullptr);
    ~SearchPanel() override;
    Q_DISABLE_COPY_MOVE(SearchPanel)

    // What answers the queries (it must outlive the panel), and a note shown with every count
    // (how the journal is searched, when it is not by its index).
    void setSearch(const JournalSearch* search, const QString& note);
    // Asked before the entry of another result is shown; false keeps the one shown.
    void setLeaveGuard(std::function<bool()> mayLeave);

    bool isSearching() const { return m_searching; }
    const SearchQuery& query() const { return m_query; }

    // The field takes the keyboard, its text selected for typing over.
    void focusField();
    // Empties the field: the tree comes back.
    void clear();
    // Searches again, as after the journal changed, with entry `shown` chosen when it is found.
    void refresh(std::optional<qint64> shown);

Q_SIGNALS:
    void searchingChanged(bool searching);
    void resultChosen(qint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void choose(int row, int previous);
    void selectQuietly(int row);

    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
    QListView* m_list = nullptr;
    SearchResults* m_results = nullptr;
    QTimer* m_delay = nullptr;
    const JournalSearch* m_search = nullptr;
    QString m_note;
    std::function<bool()> m_mayLeave;
    SearchQuery m_query;
    bool m_searching = false;
    bool m_choosing = false;
};
