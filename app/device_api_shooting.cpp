// The device API's shooting calls: the mouse's four gun files, listed, exported, imported (checked
// first, as the shooting page does) and written to the mouse on its job queue.
#include "app/device_api_args.h"
#include "app/device_api_service.h"

#include "devices/corvane_mouse_device.h"
#include "macros/gun_file.h"
#include "pages/shoot_control.h"
#include "platform/ui_language.h"

#include <QTimer>

namespace orvid {

using platform::ApiPending;
using platform::ApiReply;
namespace api_error = platform::api_error;

namespace {

// The gun a caller names: 1-4.
Parsed<int> ParseGun(const QString& text)
{
    // Callers number guns from 1, and the result is 0-based. For example, "3" gives 2, and "0" or
    // anything above kGunCount is refused with kOutOfRange.
    const std::optional<int> n = ParseBoundedInt(text, 1, kGunCount);
    if (!n) {
        return {std::nullopt, {api_error::kOutOfRange, QStringLiteral("gun must be 1-%1").arg(kGunCount)}};
    }
    return {*n - 1, {}};
}

// A new store is made on each call, set to the mouse's user folder and its default folder.
GunFileStore StoreOf(CCorvaneMouseDevice* mouse)
{
    GunFileStore store;
    store.SetFolders(mouse->GetUserDataFolder(), mouse->GetDefaultDataFolder());
    return store;
}

// What a refused file operation tells a caller, by the page's message key.
QString RefusalText(const QString& key)
{
    // Turns the page's message keys into English error text. An unknown key is returned as it is.
    struct Row
    {
        const char* key;
        const char* text;
    };
    static const Row rows[] = {
        {"shoot_message_not_json", "the file is not a gun file (not a JSON object)"},
        {"shoot_message_no_events", "the file is not a gun file (no \"Events\" list)"},
        {"shoot_message_too_many", "the gun file holds more than 180 events"},
        {"shoot_message_bad_event", "the gun file holds an event with a value out of range"},
        {"shoot_message_too_large", "the gun file is too large"},
        {"shoot_message_read_failed", "the file could not be read"},
        {"shoot_message_write_failed", "the gun file could not be written"},
    };
    for (const Row& row : rows) {
        if (key == QLatin1String(row.key)) {
            return QString::fromLatin1(row.text);
        }
    }
    return key;
}

// A shown shooting page follows a gun file that changed under it.
void RefreshPage(CCorvaneMouseDevice* mouse)
{
    // Reselecting the current bullet makes the page read the changed file again. Nothing happens
    // when there is no page or no bullet is selected (below 0).
    if (auto* page = mouse->findChild<CShootControlUI*>(); page && page->CurrentBullet() >= 0) {
        page->SelectBullet(page->CurrentBullet());
    }
}

} // namespace

// Unlike FindKeyboard, this does not wait for the first load. A device that is not a mouse gives
// null with kNotSupported.
CCorvaneMouseDevice* CDeviceApiService::FindGunMouse(const QString& text, ApiReply& problem) const
{
    CCorvaneUSBDevice* device = Find(text, problem);
    if (!device) {
        return nullptr;
    }
    auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device);
    if (!mouse) {
        problem = ApiReply::Error(api_error::kNotSupported,
                                  QStringLiteral("%1 is not a mouse; guns are the mouse's").arg(IdOf(device)));
    }
    return mouse;
}

ApiReply CDeviceApiService::Guns(const QString& device)
{
    ApiReply problem;
    CCorvaneMouseDevice* mouse = FindGunMouse(device, problem);
    if (!mouse) {
        return problem;
    }
    const GunFileStore store = StoreOf(mouse);
    QVariantList list;
    // For each gun, the file is loaded and the bullets among its kBulletCount slots are counted.
    // "events" is the size of the list the mouse would receive. "number" is 1-based, and "name" is
    // the translated text of "nameKey".
    for (int g = 0; g < kGunCount; ++g) {
        const GunEvents events = store.Load(g);
        int bullets = 0;
        for (int b = 0; b < kBulletCount; ++b) {
            bullets += BulletAt(events, b).has_value() ? 1 : 0;
        }
        const QString nameKey = QStringLiteral("shoot_gun_name_%1").arg(g);
        QVariantMap m;
        m[QStringLiteral("number")] = g + 1;
        m[QStringLiteral("name")] = CResourceManager::GetInstance().GetText(nameKey);
        m[QStringLiteral("nameKey")] = nameKey;
        m[QStringLiteral("bullets")] = bullets;
        m[QStringLiteral("events")] = static_cast<int>(GunDeviceEvents(events).size());
        m[QStringLiteral("file")] = store.UserPath(g);
        list.append(m);
    }
    return ApiReply::Value(list);
}

ApiReply CDeviceApiService::ExportGun(const QString& device, const QString& gun, const QString& path, bool force)
{
    ApiReply problem;
    CCorvaneMouseDevice* mouse = FindGunMouse(device, problem);
    if (!mouse) {
        return problem;
    }
    const Parsed<int> number = ParseGun(gun);
    if (!number.ok()) {
        return FromProblem(number.problem);
    }
    // An empty path is refused before the suffix is added, so a bare suffix never passes as a file
    // name.
    if (path.isEmpty()) {
        return ApiReply::Error(api_error::kInvalidArgument, QStringLiteral("no file named"));
    }
    // The suffix is added before the check, so the overwrite check and the answer both use the
    // final name.
    const Parsed<QString> file = CheckCallerFile(WithGunFileSuffix(path), true, force);
    if (!file.ok()) {
        return FromProblem(file.problem);
    }
    const GunFileResult r = StoreOf(mouse).Export(*number.value, *file.value);
    if (!r.ok) {
        return ApiReply::Error(api_error::kWriteFailed, RefusalText(r.messageKey));
    }
    return ApiReply::Value(*file.value);
}

ApiReply CDeviceApiService::ImportGun(const QString& device, const QString& gun, const QString& path)
{
    ApiReply problem;
    CCorvaneMouseDevice* mouse = FindGunMouse(device, problem);
    if (!mouse) {
        return problem;
    }
    const Parsed<int> number = ParseGun(gun);
    if (!number.ok()) {
        return FromProblem(number.problem);
    }
    const Parsed<QString> file = CheckCallerFile(path, false, false);
    if (!file.ok()) {
        return FromProblem(file.problem);
    }
    const GunFileResult r = StoreOf(mouse).Import(*number.value, *file.value);
    if (!r.ok) {
        // Only a write failure counts as kWriteFailed. Any other refusal means the file itself was
        // not accepted.
        const bool written = r.messageKey == QLatin1String("shoot_message_write_failed");
        return ApiReply::Error(written ? api_error::kWriteFailed : api_error::kFileRefused, RefusalText(r.messageKey));
    }
    RefreshPage(mouse);
    // Answers with the gun number as the caller gave it, counted from 1.
    return ApiReply::Value(*number.value + 1);
}

ApiReply CDeviceApiService::WriteGuns(const QString& device)
{
    ApiReply problem;
    CCorvaneMouseDevice* mouse = FindGunMouse(device, problem);
    if (!mouse) {
        return problem;
    }
    const QString refused = QStringLiteral("the mouse did not take the guns");
    // Created before the files are read, so the timeout answer exists for the whole write.
    const std::shared_ptr<ApiPending> pending = AnswerLater(mouse, refused);
    std::vector<MacroEventList> guns;
    const GunFileStore store = StoreOf(mouse);
    for (int g = 0; g < kGunCount; ++g) {
        guns.push_back(GunDeviceEvents(store.Load(g)));
    }
    // Computed here from the four files as loaded now. It is the value in the success answer and
    // in the too-large message.
    const int length = static_cast<int>(ShootingAreaLength(guns));
    mouse->WriteShootingData([pending, refused, length](ShootingWrite outcome) {
        switch (outcome) {
        case ShootingWrite::Written:
            pending->Answer(ApiReply::Value(length));
            return;
        case ShootingWrite::TooLarge:
            pending->Answer(ApiReply::Error(
                api_error::kLimit,
                QStringLiteral("the guns (%1 bytes) do not fit the mouse's shooting area; nothing was sent")
                    .arg(length)));
            return;
        case ShootingWrite::NotLinked:
            pending->Answer(ApiReply::Error(api_error::kDeviceFailed,
                                            QStringLiteral("the mouse does not answer through its receiver")));
            return;
        // Any other outcome gives the general refusal text.
        default:
            pending->Answer(ApiReply::Error(api_error::kDeviceFailed, refused));
            return;
        }
    });
    return ApiReply::Later(pending);
}

} // namespace orvid
