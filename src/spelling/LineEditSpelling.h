#pragma once

#include "spelling/SpellChecker.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class Spelling;

// Spelling in a one-line box: its misspelled words get a wavy red line, drawn over the box by this
// transparent child (a line box has no text formats of its own to carry it), and a right-click on
// one offers its corrections above the box's usual commands. Lives as long as the box.
class LineEditSpelling final : public QWidget {
    Q_OBJECT
public:
    LineEditSpelling(QLineEdit& box, Spelling& spelling);

    // The words marked now, in the box's text.
    const std::vector<SpellChecker::Range>& marks() const { return m_marks; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markAgain();
    void showMenu(const QPoint& position);
    // Where the edge before `position` of the box's text is drawn now, across the box.
    qreal xAt(qsizetype position) const;

    QLineEdit& m_box;
    Spelling& m_spelling;
    std::vector<SpellChecker::Range> m_marks;
};
