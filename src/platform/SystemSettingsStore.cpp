/*
 * Reads and writes each setting through a fresh QSettings opened per call on a per-user INI file,
 * with every key under the Settings group.
 */
#include "platform/SettingsStore.h"

#include <QSettings>

namespace {

const QString group = QStringLiteral("Settings");

} // namespace

SystemSettingsStore::SystemSettingsStore(QString applicationName)
    : m_applicationName(std::move(applicationName))
{}

QVariant SystemSettingsStore::value(const QString& key) const
{
    // The program name serves as both organisation and application, which sets the INI file's
    // folder and name.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, m_applicationName,
                       m_applicationName);
    return settings.value(group + QLatin1Char('/') + key);
}

void SystemSettingsStore::setValue(const QString& key, const QVariant& value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, m_applicationName,
                       m_applicationName);
    settings.setValue(group + QLatin1Char('/') + key, value);
}
