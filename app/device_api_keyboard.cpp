// CDeviceApiService: the keyboard's lighting, keys, macros and settings (a mouse named goes to
// device_api_mouse.cpp).
#include "app/device_api_args.h"
#include "app/device_api_service.h"

#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "devices/light_engine_device.h"
#include "macros/macro_store.h"
#include "pages/key_function_codec.h"
#include "pages/light_control.h"
#include "profiles/profile_manager.h"

#include <QTimer>

#include <algorithm>

#include <memory>

namespace orvid {
using namespace platform;

namespace {

// The lists are loaded lazily: an empty default-name list counts as not yet loaded, so the first
// caller triggers LoadLightLists. The returned reference belongs to the keyboard.
const DeviceLightNameLists& NameLists(CCorvaneKeyboardDevice* keyboard)
{
    if (keyboard->GetLightNameLists().defaultLightNames.empty()) {
        keyboard->LoadLightLists();
    }
    return keyboard->GetLightNameLists();
}

// A new store is pointed at the keyboard's data folder on every call, so the names match the
// folder's current contents. A name's index in the vector is the macro number that
// ParseKeyFunction and Macros use.
std::vector<QString> MacroNames(CCorvaneKeyboardDevice* keyboard)
{
    CMacroStore store;
    store.SetFolder(keyboard->GetUserDataFolder());
    return store.Names();
}

} // namespace

// Makes the pending answer and arms its time bound. The timer holds only a weak pointer, so it
// does nothing once every owner of `pending` has let it go. Because `device` is the timer's
// context, the timer is dropped if the device object is destroyed first.
std::shared_ptr<ApiPending> CDeviceApiService::AnswerLater(QObject* device, const QString& failedText)
{
    auto pending = std::make_shared<ApiPending>();
    // The keyboard's job queue may be busy with a load's reads first; a write it has not run within
    // the bound is answered as not taken (the window's own flows are not held up by this).
    QTimer::singleShot(kWriteWaitMs, device, [weak = std::weak_ptr<ApiPending>(pending), failedText] {
        // lock() fails when every shared owner is gone, and then nothing is answered.
        if (const std::shared_ptr<ApiPending> waiting = weak.lock()) {
            waiting->Answer(ApiReply::Error(api_error::kDeviceFailed, failedText));
        }
    });
    return pending;
}

// Reports the stored lighting of the current profile in the same form GetLight and a successful
// SetLight return.
QVariantMap CDeviceApiService::LightRecord(CCorvaneKeyboardDevice* keyboard)
{
    const LightInfo light = keyboard->ProfileData().GetLightInfo();
    const DeviceLightNameLists& lists = NameLists(keyboard);
    QVariantMap m;
    m[QStringLiteral("mode")] = int{light.selectItem};
    // A mode number beyond the name list gives an empty name instead of an out-of-range read.
    m[QStringLiteral("modeName")] = light.selectItem < lists.defaultLightNames.size()
                                        ? lists.defaultLightNames[light.selectItem]
                                        : QString();
    // Values a profile holds outside the ranges are told as the lighting page shows them.
    m[QStringLiteral("brightness")] = std::min(int{light.light}, ApiLimits::kBrightnessMax);
    m[QStringLiteral("speed")] = std::min(int{light.speed}, ApiLimits::kSpeedMax);
    // Any nonzero direction byte is reported as 1.
    m[QStringLiteral("direction")] = light.fx != 0 ? 1 : 0;
    m[QStringLiteral("colour")] = ColourText(light.red, light.green, light.blue);
    m[QStringLiteral("colourful")] = light.multiColor != 0;
    return m;
}

// A one-line text of the lighting record, for error messages, for example "mode 3 (…), brightness
// 5, speed 2, direction 0, colour …".
QString CDeviceApiService::LightText(CCorvaneKeyboardDevice* keyboard)
{
    const QVariantMap m = LightRecord(keyboard);
    return QStringLiteral("mode %1 (%2), brightness %3, speed %4, direction %5, colour %6%7")
        .arg(m.value(QStringLiteral("mode")).toInt())
        .arg(m.value(QStringLiteral("modeName")).toString())
        .arg(m.value(QStringLiteral("brightness")).toInt())
        .arg(m.value(QStringLiteral("speed")).toInt())
        .arg(m.value(QStringLiteral("direction")).toInt())
        .arg(m.value(QStringLiteral("colour")).toString())
        .arg(m.value(QStringLiteral("colourful")).toBool() ? QStringLiteral(", colourful") : QString());
}

// Builds the settings record from the keyboard's current options. GetSettings and a successful
// SetSettings return it.
QVariantMap CDeviceApiService::SettingsRecord(CCorvaneKeyboardDevice* keyboard)
{
    const KeyboardSettings o = keyboard->GetOptions();
    QVariantMap m;
    // Values a profile holds outside the ranges are told as the settings page shows them.
    const int polling = std::min(int{o.pollingRate}, ApiLimits::kPollingMax);
    const int repeatDelay = std::min(int{o.repeatDelay}, ApiLimits::kRepeatDelayMax);
    m[QStringLiteral("polling")] = polling;
    // Hz comes from the clamped option, so a stored 7 is reported as option 3 with option 3's
    // rate.
    m[QStringLiteral("pollingHz")] = PollingRateHz(polling);
    m[QStringLiteral("winlock")] = o.winFlag != 0;
    m[QStringLiteral("wflag")] = o.wFlag != 0;
    m[QStringLiteral("key6")] = o.key6Flag != 0;
    m[QStringLiteral("repeat-rate")] = std::min(int{o.repeat}, ApiLimits::kRepeatRateMax);
    m[QStringLiteral("repeat-delay")] = repeatDelay;
    // Delay options 0-3 become 250, 500, 750 and 1000 ms. For example, option 2 gives 250 × (2 +
    // 1) = 750.
    m[QStringLiteral("repeat-delay-ms")] = 250 * (repeatDelay + 1);
    return m;
}

ApiReply CDeviceApiService::GetLight(const QString& device)
{
    // Dispatch order: a named mouse first (refused as busy while it loads), then a light-engine
    // device, then a keyboard. FindKeyboard overwrites the `problem` that Find may have filled.
    if (CCorvaneMouseDevice* mouse = MouseNamed(device)) {
        if (!Loaded(mouse)) {
            return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
        }
        return MouseGetLight(mouse);
    }
    ApiReply problem;
    if (auto* lit = qobject_cast<CLightEngineDevice*>(Find(device, problem))) {
        return GetEngineLight(lit);
    }
    CCorvaneKeyboardDevice* keyboard = FindKeyboard(device, problem);
    if (!keyboard) {
        return problem;
    }
    QVariantMap record = LightRecord(keyboard);
    QVariantList modes;
    const DeviceLightNameLists& lists = NameLists(keyboard);
    for (std::size_t i = 0; i < lists.defaultLightNames.size(); ++i) {
        // A mode is listed when its flag is nonzero or when it has no flag at all. With 10 names
        // and 8 flags, modes 8 and 9 are always listed.
        if (i >= lists.defaultLightVisible.size() || lists.defaultLightVisible[i] != 0) {
            modes.append(QVariantMap{{QStringLiteral("number"), static_cast<int>(i)},
                                     {QStringLiteral("name"), lists.defaultLightNames[i]}});
        }
    }
    record[QStringLiteral("modes")] = modes;
    return ApiReply::Value(record);
}

ApiReply CDeviceApiService::SetLight(const QString& device, const ApiArgs& values)
{
    if (CCorvaneMouseDevice* mouse = MouseNamed(device)) {
        if (!Loaded(mouse)) {
            return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
        }
        return MouseSetLight(mouse, values);
    }
    ApiReply problem;
    if (auto* lit = qobject_cast<CLightEngineDevice*>(Find(device, problem))) {
        return SetEngineLight(lit, values);
    }
    CCorvaneKeyboardDevice* keyboard = FindKeyboard(device, problem);
    if (!keyboard) {
        return problem;
    }
    const DeviceLightNameLists& lists = NameLists(keyboard);
    // No brightness maximum is passed, so the keyboard's default of 9 applies.
    const Parsed<LightRequest> request =
        ParseLightArgs(values, lists.defaultLightNames, lists.defaultLightVisible);
    if (!request.ok()) {
        return FromProblem(request.problem);
    }
    // An empty map passes parsing, so it is refused only here.
    if (values.isEmpty()) {
        return ApiReply::Error(api_error::kInvalidArgument, QStringLiteral("nothing to set"));
    }
    const LightRequest& r = *request.value;
    // The lighting page's own store path: the record in the profile, saved, handed to the effects
    // and written on the keyboard's job queue (a picked colour turns the colourful option off, as
    // the palette does).
    const LightInfo previous = keyboard->ProfileData().GetLightInfo();
    // The edit starts from the stored lighting, so fields not given keep their values. `previous`
    // is kept for a rollback.
    LightInfo light = previous;
    if (r.mode) {
        light.selectItem = static_cast<uint8_t>(*r.mode);
    }
    if (r.brightness) {
        light.light = static_cast<uint8_t>(*r.brightness);
    }
    if (r.speed) {
        light.speed = static_cast<uint8_t>(*r.speed);
    }
    if (r.direction) {
        light.fx = static_cast<uint8_t>(*r.direction);
    }
    if (r.colour) {
        // 0xRRGGBB is split by shifts. The casts keep the low byte, so 0x12AB40 gives red 0x12,
        // green 0xAB and blue 0x40.
        light.red = static_cast<uint8_t>(*r.colour >> 16);
        light.green = static_cast<uint8_t>(*r.colour >> 8);
        light.blue = static_cast<uint8_t>(*r.colour);
        light.multiColor = 0;
    }
    // The flag is applied after the colour, so when both are given the flag decides. A colour
    // alone leaves colourful off.
    if (r.colourful) {
        light.multiColor = static_cast<uint8_t>(*r.colourful);
    }
    const bool saved = keyboard->StoreLightInfo(light, true, false);
    // The page is redrawn only when it is showing.
    if (CLightControlUI* page = keyboard->LightPage(); page && page->isVisible()) {
        keyboard->ShowLightOnPage();
    }
    // The answer comes once the job ran (bounded), so that a keyboard that refused the lighting is
    // answered as such; the UI thread does not wait for it.
    const QString refused = QStringLiteral("the keyboard did not take the lighting");
    const std::shared_ptr<ApiPending> pending = AnswerLater(keyboard, refused);
    // The write is looked up right after the store that queued it. The callback keeps `pending`
    // alive through its copy and holds `previous` for the rollback below.
    keyboard->WhenWritten(keyboard->LastSettingsBlockWrite(), [keyboard, pending, saved, refused,
                                                                previous](bool failed) {
        if (failed) {
            // The keyboard does not hold the new lighting (a lost answer alone is not a failure:
            // the write looks at what the keyboard holds). The keyboard read its settings block
            // back into the profile and the page; the answer says what it holds. When it could not
            // be read, the profile goes back to what it had, the keyboard's last known lighting.
            if (keyboard->LastFailedSettingsWriteReadBack()) {
                pending->Answer(ApiReply::Error(api_error::kDeviceFailed,
                                                refused + QStringLiteral("; it holds ") + LightText(keyboard)));
                return;
            }
            // Rollback: the profile gets back its earlier lighting, is stored again and reapplied
            // to the effects, and a visible page is redrawn.
            keyboard->ProfileData().SetLightInfo(previous);
            keyboard->StoreProfile(false);
            keyboard->ApplyProfileLight();
            if (CLightControlUI* page = keyboard->LightPage(); page && page->isVisible()) {
                keyboard->ShowLightOnPage();
            }
            pending->Answer(ApiReply::Error(
                api_error::kDeviceFailed,
                refused + QStringLiteral("; what it holds could not be read, the profile keeps its lighting")));
        } else if (!saved) {
            // A keyboard that took the lighting while the file was not saved gets a write error,
            // not a device error.
            pending->Answer(ApiReply::Error(
                api_error::kWriteFailed,
                QStringLiteral("the lighting is on the keyboard, but the profile file could not be "
                               "written")));
        } else {
            pending->Answer(ApiReply::Value(LightRecord(keyboard)));
        }
    });
    // The caller is answered later, by the write callback or by the time bound in AnswerLater.
    return ApiReply::Later(pending);
}

ApiReply CDeviceApiService::SetKey(const QString& device, const QString& key, const ApiArgs& function)
{
    if (CCorvaneMouseDevice* mouse = MouseNamed(device)) {
        if (!Loaded(mouse)) {
            return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
        }
        return MouseSetKey(mouse, key, function);
    }
    ApiReply problem;
    CCorvaneKeyboardDevice* keyboard = FindKeyboard(device, problem);
    if (!keyboard) {
        return problem;
    }
    // A parsed position is 0-125, so it indexes the position maps directly.
    const Parsed<int> position = ParseKeyPosition(key);
    if (!position.ok()) {
        return FromProblem(position.problem);
    }
    const int p = *position.value;
    // A position this keyboard's layout has no key for is refused with its number and its key
    // name.
    if (keyboard->GetPositionMaps().keyIndex[static_cast<std::size_t>(p)] == kNoKeyIndex) {
        return ApiReply::Error(
            api_error::kNotFound,
            QStringLiteral("this keyboard has no key at position %1 (%2)").arg(p).arg(KeyPositionName(p)));
    }
    // The names are read once: the same list resolves the macro argument and gives the macro count
    // to the encoder, so the numbers agree.
    const std::vector<QString> macros = MacroNames(keyboard);
    const Parsed<KeyPageState> state = ParseKeyFunction(function, macros);
    if (!state.ok()) {
        return FromProblem(state.problem);
    }
    // The key page's encoding and its write button's flow.
    std::vector<KeyListEntry> list = keyboard->GetKeyList();
    KeyListEntry& entry = list[static_cast<std::size_t>(p)];
    const KeyAssignmentBytes bytes =
        EncodeKeyPage(*state.value, entry.current, entry.defaultAssignment, static_cast<int>(macros.size()));
    // The key index is kept, and the three encoded bytes are stored in the order a2, a1, a0.
    entry.current = {entry.current.keyIndex, bytes.a2, bytes.a1, bytes.a0};
    keyboard->SetKeyList(list);
    keyboard->ShowKeyFunctions();
    keyboard->ShowSelectedKey(); // the key page, when it shows that key
    QVariantMap m;
    m[QStringLiteral("position")] = p;
    m[QStringLiteral("key")] = KeyPositionName(p);
    m[QStringLiteral("function")] = KeyFunctionLabel(state.value->function);
    // The packed assignment is written as six zero-padded lowercase hex digits: 0x1F04 gives
    // "001f04".
    m[QStringLiteral("assignment")] = QStringLiteral("%1").arg(bytes.Packed(), 6, 16, QLatin1Char('0'));
    const QString refused = QStringLiteral("the keyboard did not take the key table");
    const std::shared_ptr<ApiPending> pending = AnswerLater(keyboard, refused);
    // `m` is captured by value because this call returns before the write finishes. Each outcome
    // ends in exactly one answer.
    keyboard->CommitAssignments(false, [pending, m, refused](const CCorvaneKeyboardDevice::AssignmentWriteOutcome& outcome) {
        using W = CCorvaneKeyboardDevice::AssignmentWrite;
        switch (outcome.result) {
        case W::NoMacroBuffer:
            pending->Answer(
                ApiReply::Error(api_error::kDeviceFailed, QStringLiteral("the macros could not be prepared")));
            return;
        case W::MacrosOverflow:
            pending->Answer(ApiReply::Error(
                api_error::kLimit,
                QStringLiteral("the macros the keys use do not fit the keyboard (%1)").arg(outcome.overflow)));
            return;
        case W::Refused:
            pending->Answer(ApiReply::Error(api_error::kDeviceFailed, refused));
            return;
        case W::SaveFailed:
            pending->Answer(ApiReply::Error(
                api_error::kWriteFailed,
                QStringLiteral("the key is on the keyboard, but the profile file could not be written")));
            return;
        case W::Written:
            pending->Answer(ApiReply::Value(m));
            return;
        }
    });
    return ApiReply::Later(pending);
}

// Lists every stored macro with its number, its name and whether any key uses it.
ApiReply CDeviceApiService::Macros(const QString& device)
{
    if (CCorvaneMouseDevice* mouse = MouseNamed(device)) {
        if (!Loaded(mouse)) {
            return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
        }
        return MouseMacros(mouse);
    }
    ApiReply problem;
    CCorvaneKeyboardDevice* keyboard = FindKeyboard(device, problem);
    if (!keyboard) {
        return problem;
    }
    // Macro numbers the key table refers to. Each name's number is searched for in this list.
    const std::vector<int> used = keyboard->CollectMacroIndices();
    const std::vector<QString> names = MacroNames(keyboard);
    QVariantList list;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        list.append(
            QVariantMap{{QStringLiteral("number"), i},
                        {QStringLiteral("name"), names[static_cast<std::size_t>(i)]},
                        {QStringLiteral("used"), std::find(used.begin(), used.end(), i) != used.end()}});
    }
    return ApiReply::Value(list);
}

ApiReply CDeviceApiService::DownloadMacros(const QString& device)
{
    if (CCorvaneMouseDevice* mouse = MouseNamed(device)) {
        if (!Loaded(mouse)) {
            return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
        }
        return MouseDownloadMacros(mouse);
    }
    ApiReply problem;
    CCorvaneKeyboardDevice* keyboard = FindKeyboard(device, problem);
    if (!keyboard) {
        return problem;
    }
    const std::vector<int> used = keyboard->CollectMacroIndices();
    // A positive result is how far the used macros overflow the keyboard, and it is reported as a
    // limit. Any other result goes on to wait for the table write.
    const int result = keyboard->WriteMacros(used);
    if (result > 0) {
        return ApiReply::Error(
            api_error::kLimit,
            QStringLiteral("the macros the keys use do not fit the keyboard (%1)").arg(result));
    }
    const QString refused = QStringLiteral("the keyboard did not take the macros");
    const std::shared_ptr<ApiPending> pending = AnswerLater(keyboard, refused);
    // A successful answer is the number of macros the keys use.
    const int count = static_cast<int>(used.size());
    keyboard->WhenWritten(keyboard->LastTableWrite(), [pending, refused, count](bool failed) {
        pending->Answer(failed ? ApiReply::Error(api_error::kDeviceFailed, refused) : ApiReply::Value(count));
    });
    return ApiReply::Later(pending);
}

ApiReply CDeviceApiService::GetSettings(const QString& device)
{
    if (CCorvaneMouseDevice* mouse = MouseNamed(device)) {
        if (!Loaded(mouse)) {
            return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
        }
        return MouseGetSettings(mouse);
    }
    ApiReply problem;
    CCorvaneKeyboardDevice* keyboard = FindKeyboard(device, problem);
    // When no keyboard matches, `problem` holds the reason FindKeyboard gave.
    return keyboard ? ApiReply::Value(SettingsRecord(keyboard)) : problem;
}

ApiReply CDeviceApiService::SetSettings(const QString& device, const ApiArgs& values)
{
    if (CCorvaneMouseDevice* mouse = MouseNamed(device)) {
        if (!Loaded(mouse)) {
            return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
        }
        return MouseSetSettings(mouse, values);
    }
    ApiReply problem;
    CCorvaneKeyboardDevice* keyboard = FindKeyboard(device, problem);
    if (!keyboard) {
        return problem;
    }
    const Parsed<SettingsRequest> request = ParseSettingsArgs(values);
    if (!request.ok()) {
        return FromProblem(request.problem);
    }
    if (values.isEmpty()) {
        return ApiReply::Error(api_error::kInvalidArgument, QStringLiteral("nothing to set"));
    }
    // Against a profile list that cannot be read the stored options are not known: nothing is
    // written, or the keyboard would take what an empty profile holds for the options not given.
    ProfileManager profiles(keyboard->GetUserDataFolder(), keyboard->GetDefaultProfilePath(), keyboard->GetKind());
    // The manager is loaded only to learn whether the profile list can be read; nothing else here
    // uses its contents.
    if (const ProfileOutcome loaded = profiles.Load(); !loaded.ok()) {
        return ApiReply::Error(api_error::kReadFailed, QStringLiteral("can't read %1").arg(loaded.file));
    }
    const SettingsRequest& r = *request.value;
    // The edit starts from the current options, so options not given keep their stored values.
    KeyboardSettings o = keyboard->GetOptions();
    // Only given values are written. Parsing bounds them to 0-100 at most, so they always fit 16
    // bits.
    auto put = [](std::uint16_t& field, const std::optional<int>& v) {
        if (v) {
            field = static_cast<std::uint16_t>(*v);
        }
    };
    put(o.pollingRate, r.polling);
    put(o.winFlag, r.winLock);
    put(o.wFlag, r.wFlag);
    put(o.key6Flag, r.key6);
    put(o.repeat, r.repeatRate);
    put(o.repeatDelay, r.repeatDelay);
    // As the settings page: the options stored and shown, then the settings block written with
    // profile 0 and value 0.
    const bool saved = keyboard->StoreOptions(o);
    // Queues the settings-block write that LastSettingsBlockWrite then names.
    keyboard->WriteSettings(0, 0);
    // As SetLight: the answer comes once the job ran (bounded).
    const QString refused = QStringLiteral("the keyboard did not take the settings");
    const std::shared_ptr<ApiPending> pending = AnswerLater(keyboard, refused);
    // On failure the answer is the plain refusal. No read-back or rollback is done here, so the
    // stored options keep the new values.
    keyboard->WhenWritten(keyboard->LastSettingsBlockWrite(), [keyboard, pending, saved, refused](bool failed) {
        if (failed) {
            pending->Answer(ApiReply::Error(api_error::kDeviceFailed, refused));
        } else if (!saved) {
            pending->Answer(ApiReply::Error(
                api_error::kWriteFailed,
                QStringLiteral("the settings are on the keyboard, but the profile file could not be "
                               "written")));
        } else {
            pending->Answer(ApiReply::Value(SettingsRecord(keyboard)));
        }
    });
    return ApiReply::Later(pending);
}

} // namespace orvid
