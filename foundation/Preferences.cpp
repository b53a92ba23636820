/*
 * Reads and writes user preferences through a QSettings object built anew on each call, with each
 * key placed under the "Prefs/" group. Each accessor except preferenceStoreLocation first checks
 * the process-wide detached flag and, when it is set, returns its default without touching the
 * store, so detaching also hides values already stored.
 */
#include "Preferences.h"

#include <QSettings>

#include <atomic>

#include <cstring>

namespace {

const QString kGroup = QStringLiteral("Prefs/");

// Atomic so that a flag set on one thread is seen by reads on another without a lock.
std::atomic<bool> g_detached{false};

// A temporary QSettings writes its changes when it is destroyed at the end of each setter's
// statement.
QSettings userStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oxlen"), QStringLiteral("Panelora"));
}

QString qualified(const QString& key)
{
    return kGroup + key;
}

} // namespace

QString prefString(const QString& key)
{
    if (g_detached)
        return {};
    return userStore().value(qualified(key)).toString();
}

void setPrefString(const QString& key, const QString& value)
{
    if (g_detached)
        return;
    userStore().setValue(qualified(key), value);
}

std::int32_t prefInt(const QString& key, std::int32_t fallback)
{
    if (g_detached)
        return fallback;
    const QVariant value = userStore().value(qualified(key));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const std::int32_t result = value.toInt(&ok);
    // A stored value that does not convert to an int, such as "abc", gives the fallback just as an
    // absent one does.
    return ok ? result : fallback;
}

void setPrefInt(const QString& key, std::int32_t value)
{
    if (g_detached)
        return;
    userStore().setValue(qualified(key), value);
}

bool prefBool(const QString& key)
{
    return prefInt(key, 0) != 0;
}

void setPrefBool(const QString& key, bool value)
{
    setPrefInt(key, value ? 1 : 0);
}

QByteArray prefBinary(const QString& key)
{
    if (g_detached)
        return {};
    return userStore().value(qualified(key)).toByteArray();
}

bool prefBinary(const QString& key, void* buffer, qsizetype length)
{
    if (g_detached)
        return false;
    const QVariant value = userStore().value(qualified(key));
    if (!value.isValid())
        return false;
    const QByteArray bytes = value.toByteArray();
    // A stored value of any other length leaves buffer untouched, so a changed structure size
    // reads as absent.
    if (bytes.size() != length)
        return false;
    std::memcpy(buffer, bytes.constData(), std::size_t(length));
    return true;
}

void setPrefBinary(const QString& key, const void* bytes, qsizetype length)
{
    if (g_detached)
        return;
    userStore().setValue(qualified(key), QByteArray(static_cast<const char*>(bytes), length));
}

bool hasPref(const QString& key)
{
    if (g_detached)
        return false;
    return userStore().contains(qualified(key));
}

void removePref(const QString& key)
{
    if (g_detached)
        return;
    userStore().remove(qualified(key));
}

QString machinePrefString(const QString& key)
{
    if (g_detached)
        return {};
    // Same organisation and application as userStore but in the system scope, so the machine-wide
    // settings are read; nothing here writes them.
    QSettings store(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Oxlen"), QStringLiteral("Panelora"));
    return store.value(qualified(key)).toString();
}

void setPreferenceStoreDetached(bool detached)
{
    g_detached = detached;
}

bool isPreferenceStoreDetached()
{
    return g_detached;
}

QString preferenceStoreLocation()
{
    return userStore().fileName();
}
