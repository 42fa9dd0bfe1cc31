#include "widgets/WindowMemory.h"

#include "platform/SettingsStore.h"

#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include <utility>

WindowMemory::WindowMemory(SettingsStore& settings, QString name)
    : m_settings(settings)
    , m_name(std::move(name))
{}

QString WindowMemory::key(const QString& part, int index) const
{
    return index < 0 ? m_name + part : m_name + part + QString::number(index + 1);
}

void WindowMemory::restore(QWidget& window, const Parts& parts) const
{
    // A state that does not fit (another version, an edited file) is refused by Qt and the
    // designed arrangement stays, so the results need no check.
    const QVariant geometry = m_settings.value(key(QStringLiteral("Geometry")));
    if (geometry.isValid())
        static_cast<void>(window.restoreGeometry(geometry.toByteArray()));
    // Splitters hand out the room they have; they must have it before their state comes back.
    if (window.layout())
        window.layout()->activate();
    for (int i = 0; i < parts.splitters.size(); ++i) {
        const QVariant state = m_settings.value(key(QStringLiteral("Splitter"), i));
        if (state.isValid())
            static_cast<void>(parts.splitters[i]->restoreState(state.toByteArray()));
    }
    for (int i = 0; i < parts.headers.size(); ++i) {
        const QVariant state = m_settings.value(key(QStringLiteral("Columns"), i));
        if (state.isValid())
            static_cast<void>(parts.headers[i]->restoreState(state.toByteArray()));
    }
}

void WindowMemory::save(const QWidget& window, const Parts& parts)
{
    m_settings.setValue(key(QStringLiteral("Geometry")), window.saveGeometry());
    for (int i = 0; i < parts.splitters.size(); ++i)
        m_settings.setValue(key(QStringLiteral("Splitter"), i), parts.splitters[i]->saveState());
    for (int i = 0; i < parts.headers.size(); ++i)
        m_settings.setValue(key(QStringLiteral("Columns"), i), parts.headers[i]->saveState());
}

void fitOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the desktop adds is known once the window is shown; before, it counts as none.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize room = area.size() - frame;
    if (window.width() > room.width() || window.height() > room.height())
        window.resize(window.size().boundedTo(room).expandedTo(window.minimumSizeHint()));
    QRect placed = window.frameGeometry();
    placed.moveLeft(std::clamp(placed.left(), area.left(),
                               std::max(area.left(), area.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), area.top(),
                              std::max(area.top(), area.bottom() - placed.height() + 1)));
    window.move(placed.topLeft());
}
