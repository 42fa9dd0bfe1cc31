/*
 * Points the Platform's references at this object's own service members.
 */
#include "platform/SystemPlatform.h"

SystemPlatform::SystemPlatform(const QString& applicationName)
    : m_settings(applicationName)
    , m_platform{m_messages, m_urls, m_files, m_printing, m_clock, m_settings, m_fileTypes}
{}
