/*
 * Lays the button out at its designed size, or larger where its caption needs more, shrinking on a
 * small screen to the caption's own need.
 */
#include "widgets/DesignedButton.h"

DesignedButton::DesignedButton(const QString& caption, QSize designed, QWidget* parent)
    : QPushButton(caption, parent)
    , m_designed(designed)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize DesignedButton::sizeHint() const
{
    return m_designed.expandedTo(QPushButton::sizeHint());
}

QSize DesignedButton::minimumSizeHint() const
{
    // Its own need, not the design: a tight layout may squeeze the button below its design but
    // never below what its caption needs.
    return QPushButton::sizeHint();
}
