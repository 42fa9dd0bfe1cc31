#pragma once

#include <QTreeWidget>

// A list of journal entries (date, name, and what else the list says of each), activated with a
// double click or Enter to show the entry in the main window.
class DreamList final : public QTreeWidget {
    Q_OBJECT
public:
    // `columns`: the headers after Date and Name.
    explicit DreamList(const QStringList& columns, QWidget* parent = nullptr);

    // Adds a row; `more` fills the columns after Date and Name.
    void addDream(qint64 id, qint64 date, const QString& name, const QStringList& more = {});
    qint64 idAt(const QTreeWidgetItem* row) const;

    // A stored date (yyyymmdd) as the user's locale writes it; a day that does not exist
    // (30 February) as month-day-year, as the journal's tree names it.
    static QString dateText(qint64 date);

Q_SIGNALS:
    void dreamActivated(qint64 id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
