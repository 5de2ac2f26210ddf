/*
 * Keeps one process-wide notice handler behind a mutex. ShowDeviceNotice copies the handler under
 * the lock and calls it outside the lock, so a handler may replace the handler itself without
 * deadlock. When no handler or an empty one is set, a message box appears over the device's
 * top-level window.
 */
#include "devices/device_notice.h"

#include "platform/ui_language.h"
#include "platform/ui_message_box.h"

#include <QWidget>

#include <mutex>

namespace orvid {

namespace {

std::mutex g_lock;
DeviceNoticeHandler g_handler;

void DefaultNotice(QWidget* device, const QString& languageKey, int number)
{
    QWidget* window = device ? device->window() : nullptr;
    ShowMessageBox(window, QString(), DeviceNoticeText(languageKey, number), 96, false);
}

} // namespace

QString DeviceNoticeText(const QString& languageKey, int number)
{
    QString text = CResourceManager::GetInstance().GetText(languageKey);
    // Every "%d" is replaced: a text "%d macros" with number 3 becomes "3 macros".
    text.replace(QStringLiteral("%d"), QString::number(number));
    return text;
}

void ShowDeviceNotice(QWidget* device, const QString& languageKey, int number)
{
    DeviceNoticeHandler handler;
    {
        std::lock_guard lock(g_lock);
        handler = g_handler;
    }
    if (handler) {
        handler(device, languageKey, number);
    } else {
        DefaultNotice(device, languageKey, number);
    }
}

DeviceNoticeHandler SetDeviceNoticeHandler(DeviceNoticeHandler handler)
{
    std::lock_guard lock(g_lock);
    DeviceNoticeHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

} // namespace orvid
