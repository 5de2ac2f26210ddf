#include "platform/settings_store.h"

#include "platform/trace.h"

#include <QSettings>
#include <limits>

#ifndef ORVID_VERSION
#define ORVID_VERSION "0.0.0"
#endif

namespace orvid::platform {

namespace {
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                     QString::fromUtf8(kSettingsApplication));
}
} // namespace

std::optional<std::uint32_t> readLanguageId()
{
    const QSettings settings = store();
    const QVariant value = settings.value(QString::fromUtf8(kLanguageKey));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qulonglong number = value.toULongLong(&ok);
    if (!ok || number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

bool saveLanguageId(std::uint32_t id)
{
    QSettings settings = store();
    settings.setValue(QString::fromUtf8(kLanguageKey), static_cast<qulonglong>(id));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        trace("settings store: LANGUAGE could not be written");
        return false;
    }
    trace("写成功！");
    return true;
}

QString settingsFileName()
{
    return store().fileName();
}

QString installedVersion()
{
    return QStringLiteral(ORVID_VERSION);
}

} // namespace orvid::platform
