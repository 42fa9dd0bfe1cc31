#pragma once

#include <QString>
#include <QVariant>

// The per-user settings of the program (group "Settings"), replaceable in tests.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // An invalid QVariant when the key was never written.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
};

// Settings in an INI file under the user's config folder, named after the executable.
class SystemSettingsStore final : public SettingsStore {
public:
    explicit SystemSettingsStore(QString applicationName);
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    QString m_applicationName;
};
