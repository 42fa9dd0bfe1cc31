#pragma once

#include <QPushButton>
#include <QSize>

// A push button laid out at its designed size while there is room. It grows past the design
// where its caption needs more (a larger font) and gives way on a small screen, down to what its
// caption needs. No Q_OBJECT: it adds no signals, and it is a QPushButton to everything that asks.
class DesignedButton final : public QPushButton {
public:
    DesignedButton(const QString& caption, QSize designed, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize m_designed;
};
