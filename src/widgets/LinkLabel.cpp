#include "widgets/LinkLabel.h"

#include "widgets/Artwork.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setCursor(Artwork::linkCursor());
    // The caption is plain text: an "&" in it is shown, not taken as markup or an access key.
    setTextFormat(Qt::PlainText);
    setForegroundRole(QPalette::Link);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click completes on release inside the label, as with a button.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked();
}

QSize LinkLabel::sizeHint() const
{
    if (m_preferredWidth <= 0 || !wordWrap())
        return QLabel::sizeHint();
    return {m_preferredWidth, heightForWidth(m_preferredWidth)};
}
