#pragma once

#include "journal/JournalSearch.h"
#include "journal/SearchQuery.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <unordered_map>
#include <vector>

// The entries a search found, one row each: the date and name, and a snippet of the text around
// the first hit, read from the journal only for the rows that are drawn.
class SearchResults final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole,
        // Two lines: the date and the name, then the snippet with its hits (SearchQuery::Snippet).
        SnippetRole,
    };

    explicit SearchResults(QObject* parent = nullptr);

    // `search` must outlive the results it gives.
    void setResults(std::vector<JournalSearch::Hit> hits, SearchQuery query,
                    const JournalSearch* search);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row of entry `id`; -1 when the search did not find it.
    int rowOf(qint64 id) const;
    const SearchQuery& query() const { return m_query; }

    // The date as the journal tree writes it.
    static QString dateText(const JournalSearch::Hit& hit);

private:
    const SearchQuery::Snippet& snippet(int row) const;

    std::vector<JournalSearch::Hit> m_hits;
    SearchQuery m_query;
    const JournalSearch* m_search = nullptr;
    mutable std::unordered_map<int, SearchQuery::Snippet> m_snippets;
};

// Draws a result in two lines: the date and the name, then the snippet with its hits in bold.
class SearchResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
