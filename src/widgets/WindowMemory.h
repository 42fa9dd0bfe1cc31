#pragma once

#include <QList>
#include <QString>

class QHeaderView;
class QSplitter;
class QWidget;
class SettingsStore;

// Where the user left a window: its geometry, its splitters and its lists' columns, kept in the
// settings store under keys that start with `name`.
class WindowMemory final {
public:
    struct Parts {
        QList<QSplitter*> splitters;
        QList<QHeaderView*> headers;
    };

    WindowMemory(SettingsStore& settings, QString name);

    // Puts back what was saved; the window keeps its own arrangement where nothing was.
    void restore(QWidget& window, const Parts& parts) const;
    void save(const QWidget& window, const Parts& parts);

private:
    QString key(const QString& part, int index = -1) const;

    SettingsStore& m_settings;
    QString m_name;
};

// Keeps the window entirely on its screen's free area: smaller than that area, and inside it.
void fitOnScreen(QWidget& window);
