#include "spelling/LineEditSpelling.h"

#include "spelling/Spelling.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <memory>

LineEditSpelling::LineEditSpelling(QLineEdit& box, Spelling& spelling)
    : QWidget(&box)
    , m_box(box)
    , m_spelling(spelling)
{
    setObjectName(QStringLiteral("nameSpelling"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(box.rect());
    box.installEventFilter(this);
    connect(&box, &QLineEdit::textChanged, this, &LineEditSpelling::markAgain);
    // The text scrolls with the cursor in a box too short for it.
    connect(&box, &QLineEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    connect(&spelling, &Spelling::changed, this, &LineEditSpelling::markAgain);
    box.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&box, &QWidget::customContextMenuRequested, this, &LineEditSpelling::showMenu);
    markAgain();
}

bool LineEditSpelling::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_box && event->type() == QEvent::Resize)
        setGeometry(m_box.rect());
    if (watched == &m_box && event->type() == QEvent::FontChange)
        update();
    return QWidget::eventFilter(watched, event);
}

void LineEditSpelling::markAgain()
{
    m_marks.clear();
    // An empty box asks for no checker, so an empty window loads no dictionary at start.
    if (!m_box.text().isEmpty()) {
        if (const SpellChecker* const checker = m_spelling.checker())
            m_marks = checker->misspelled(m_box.text());
    }
    update();
}

qreal LineEditSpelling::xAt(qsizetype position) const
{
    // The box tells where its cursor is drawn, centred on the cursor's edge; other edges lie the
    // text's width away from it.
    const QRectF cursor = m_box.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    const QString shown = m_box.displayText();
    const QFontMetricsF metrics(m_box.font());
    return cursor.center().x() + metrics.horizontalAdvance(shown.left(position)) -
           metrics.horizontalAdvance(shown.left(m_box.cursorPosition()));
}

void LineEditSpelling::paintEvent(QPaintEvent* /*event*/)
{
    if (m_marks.empty() || m_box.text() != m_box.displayText())
        return; // nothing to mark, or a hidden text (not used for names)
    const QFontMetricsF metrics(m_box.font());
    const QRectF cursor = m_box.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    const qreal y = cursor.top() + metrics.ascent() + std::min(2.0, metrics.descent() - 1);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(m_box.contentsRect());
    painter.setPen(QPen(QColor(Qt::red), 1));
    // A wave of a period of four pixels, as word processors draw it.
    constexpr qreal half = 2.0;
    constexpr qreal amplitude = 1.0;
    for (const SpellChecker::Range& mark : m_marks) {
        const qreal from = xAt(mark.start);
        const qreal to = xAt(mark.start + mark.length);
        QPainterPath wave(QPointF(from, y));
        bool up = true;
        for (qreal x = from; x < to; x += half, up = !up)
            wave.lineTo(std::min(x + half, to), y + (up ? -amplitude : amplitude));
        painter.drawPath(wave);
    }
}

void LineEditSpelling::showMenu(const QPoint& position)
{
    const std::unique_ptr<QMenu> menu(m_box.createStandardContextMenu());
    const QString text = m_box.text();
    const std::optional<SpellChecker::Range> word =
        SpellChecker::wordAt(text, m_box.cursorPositionAt(position));
    if (word) {
        const int start = static_cast<int>(word->start);
        const int length = static_cast<int>(word->length);
        QAction* first = menu->actions().value(0);
        m_spelling.offerCorrections(*menu, first, text.mid(start, length),
                                    [this, start, length](const QString& replacement) {
                                        // As if typed over the word: one step to undo.
                                        m_box.setSelection(start, length);
                                        m_box.insert(replacement);
                                    });
    }
    menu->exec(m_box.mapToGlobal(position));
}
