#pragma once

#include <QLabel>

// A label that acts as a link: the program's link cursor over it, and a click like a button's.
class LinkLabel final : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    // The width a wrapped caption asks for where there is room (Qt's own guess is a narrow
    // column); none by default.
    void setPreferredWidth(int width)
    {
        m_preferredWidth = width;
        updateGeometry();
    }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    int m_preferredWidth = 0;
};
