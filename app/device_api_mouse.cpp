// CDeviceApiService: the mouse's lighting, buttons, macros, polling rate and DPI stages. Each goes
// through the mouse object's own store and write flows; a call that writes answers once the mouse's
// job ran (at most kWriteWaitMs), and a refused value changes nothing.
#include "app/device_api_args.h"
#include "app/device_api_mouse_args.h"
#include "app/device_api_service.h"

#include "devices/corvane_mouse_device.h"
#include "macros/macro_store.h"
#include "pages/key_function_codec.h"

#include <algorithm>
#include <memory>

namespace orvid {
using namespace platform;

namespace {

// Serves the API calls for one mouse. Read calls build plain maps straight from the mouse object's
// getters. Setting calls copy the current state, change only the requested fields and set the copy
// on the mouse, then store the profile, refresh the page and queue the settings block.
// AnswerSettingsWrite then waits on that queued write and answers later, putting the saved copy
// back if the mouse refuses it. Key, macro and profile writes go through the mouse's own commit
// and write calls, which report an outcome that is mapped to an error or a value. The ApiPending
// shared by each callback keeps the later answer alive after the call returns.
const DeviceLightNameLists& NameLists(CCorvaneMouseDevice* mouse)
{
    if (mouse->GetLightNameLists().defaultLightNames.empty()) {
        mouse->LoadLightLists();
    }
    return mouse->GetLightNameLists();
}

std::vector<QString> MacroNames(CCorvaneMouseDevice* mouse)
{
    CMacroStore store;
    store.SetFolder(mouse->GetUserDataFolder());
    return store.Names();
}

// Gives the stored lighting without the mode list; MouseGetLight adds the list, while a set call
// answers with this map alone.
QVariantMap LightRecordOf(CCorvaneMouseDevice* mouse)
{
    const LightInfo light = mouse->GetLightInfo();
    const DeviceLightNameLists& lists = NameLists(mouse);
    QVariantMap m;
    m[QStringLiteral("mode")] = int{light.selectItem};
    m[QStringLiteral("modeName")] =
        light.selectItem < lists.defaultLightNames.size() ? lists.defaultLightNames[light.selectItem] : QString();
    m[QStringLiteral("brightness")] = std::min<int>(light.light, kMouseMaxBrightness);
    m[QStringLiteral("speed")] = std::min<int>(light.speed, kMouseMaxSpeed);
    m[QStringLiteral("direction")] = light.fx != 0 ? 1 : 0;
    m[QStringLiteral("colour")] = ColourText(light.red, light.green, light.blue);
    m[QStringLiteral("colourful")] = light.multiColor != 0;
    return m;
}

QVariantMap SettingsRecordOf(CCorvaneMouseDevice* mouse)
{
    const int polling = mouse->GetMouseSettings().reportStage;
    // A stored report stage outside the known range is reported as 0.
    return {{QStringLiteral("polling"), polling < kMouseReportStages ? polling : 0}};
}

QVariantMap DpiRecordOf(CCorvaneMouseDevice* mouse)
{
    const MouseDpiScale scale = mouse->GetDpiScale();
    QVariantList stages;
    const std::vector<DpiStage> list = mouse->GetDpiStages();
    // At most kMouseDpiStages stages are listed, and fewer if the mouse holds a shorter list.
    for (int i = 0; i < kMouseDpiStages && i < static_cast<int>(list.size()); ++i) {
        const DpiStage& s = list[static_cast<std::size_t>(i)];
        QVariantMap m;
        m[QStringLiteral("stage")] = i;
        m[QStringLiteral("enabled")] = s.stageActive != 0;
        m[QStringLiteral("xy")] = s.stageXY != 0;
        m[QStringLiteral("steps")] = int{s.dpiX};
        // DPI values are given only once the mouse has reported its scale; the raw step count is
        // always given.
        if (scale.Known()) {
            m[QStringLiteral("dpi")] = scale.DpiOfSteps(s.dpiX);
            // When a stage is not split into X and Y, its Y DPI is reported from dpiX, so both
            // numbers agree.
            m[QStringLiteral("dpiY")] = scale.DpiOfSteps(s.stageXY != 0 ? s.dpiY : s.dpiX);
        }
        m[QStringLiteral("colour")] = ColourText(s.red, s.green, s.blue);
        stages.append(m);
    }
    QVariantMap m;
    m[QStringLiteral("stages")] = stages;
    m[QStringLiteral("active")] = mouse->GetActiveDpiStage();
    if (scale.Known()) {
        m[QStringLiteral("lowest")] = scale.lowest;
        m[QStringLiteral("highest")] = scale.HighestDpi();
    }
    return m;
}

} // namespace

CCorvaneMouseDevice* CDeviceApiService::MouseNamed(const QString& text) const
{
    // The lookup problem is thrown away: the result is null both when nothing matches and when the
    // device is not a mouse.
    ApiReply ignored;
    return qobject_cast<CCorvaneMouseDevice*>(Find(text, ignored));
}

CCorvaneMouseDevice* CDeviceApiService::FindMouse(const QString& text, ApiReply& problem) const
{
    CCorvaneUSBDevice* device = Find(text, problem);
    if (!device) {
        return nullptr;
    }
    // Find has already set the problem for an unknown device; only the case of a device that is
    // not a mouse is set here.
    auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device);
    if (!mouse) {
        problem = ApiReply::Error(api_error::kNotSupported,
                                  QStringLiteral("%1 is not a mouse; this works on mice").arg(IdOf(device)));
        return nullptr;
    }
    return mouse;
}

// Must be called right after SendSettings, because it waits on LastSettingsBlockWrite, the block
// that was just queued. The record is built when the answer is made, so it shows the state at that
// point.
ApiReply CDeviceApiService::AnswerSettingsWrite(CCorvaneMouseDevice* mouse, bool saved, const QString& refused,
                                                std::function<QVariantMap()> record, std::function<void()> undo)
{
    const std::shared_ptr<ApiPending> pending = AnswerLater(mouse, refused);
    mouse->WhenWritten(mouse->LastSettingsBlockWrite(), [pending, saved, refused, record, undo](bool failed) {
        if (failed) {
            // The mouse does not hold it: the profile goes back, so that profile, page and mouse agree.
            undo();
            pending->Answer(ApiReply::Error(api_error::kDeviceFailed, refused));
        } else if (!saved) {
            pending->Answer(ApiReply::Error(
                api_error::kWriteFailed,
                QStringLiteral("the mouse took it, but the profile file could not be written")));
        } else {
            pending->Answer(ApiReply::Value(record()));
        }
    });
    return ApiReply::Later(pending);
}

ApiReply CDeviceApiService::MouseGetLight(CCorvaneMouseDevice* mouse)
{
    QVariantMap record = LightRecordOf(mouse);
    QVariantList modes;
    const DeviceLightNameLists& lists = NameLists(mouse);
    // The list stops at kMouseModeLimit, the same cut MouseSetLight makes, so every mode listed
    // here can also be set.
    for (std::size_t i = 0; i < lists.defaultLightNames.size() && i < static_cast<std::size_t>(kMouseModeLimit); ++i) {
        if (i >= lists.defaultLightVisible.size() || lists.defaultLightVisible[i] != 0) {
            modes.append(QVariantMap{{QStringLiteral("number"), static_cast<int>(i)},
                                     {QStringLiteral("name"), lists.defaultLightNames[i]}});
        }
    }
    record[QStringLiteral("modes")] = modes;
    return ApiReply::Value(record);
}

ApiReply CDeviceApiService::MouseSetLight(CCorvaneMouseDevice* mouse, const ApiArgs& values)
{
    const DeviceLightNameLists& lists = NameLists(mouse);
    // The mouse offers the first 12 modes of its list.
    std::vector<QString> modes = lists.defaultLightNames;
    // Only the name list is cut; the visibility flags are passed whole, and indexes past the cut
    // are never looked up.
    modes.resize(std::min<std::size_t>(modes.size(), kMouseModeLimit));
    const Parsed<LightRequest> request =
        ParseLightArgs(values, modes, lists.defaultLightVisible, kMouseMaxBrightness);
    if (!request.ok()) {
        return FromProblem(request.problem);
    }
    if (values.isEmpty()) {
        return ApiReply::Error(api_error::kInvalidArgument, QStringLiteral("nothing to set"));
    }
    const LightRequest& r = *request.value;
    // The state as it was before the change is kept for the undo callback that runs if the mouse
    // refuses the write.
    const LightInfo previous = mouse->GetLightInfo();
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
    // The colour is packed as 0xRRGGBB: 0x00FF00 gives red 0, green 255 and blue 0. Multi-colour
    // is cleared, but a colourful value in the same call still wins.
    if (r.colour) {
        light.red = static_cast<uint8_t>(*r.colour >> 16);
        light.green = static_cast<uint8_t>(*r.colour >> 8);
        light.blue = static_cast<uint8_t>(*r.colour);
        light.multiColor = 0;
    }
    if (r.colourful) {
        light.multiColor = static_cast<uint8_t>(*r.colourful);
    }
    // The order is: set the copy on the mouse, store the profile, refresh the page, then queue the
    // settings block that AnswerSettingsWrite waits on.
    mouse->SetLightInfo(light);
    const bool saved = mouse->StoreProfile(false);
    mouse->ApplyProfileToPage();
    mouse->SendSettings(false);
    return AnswerSettingsWrite(
        mouse, saved, QStringLiteral("the mouse did not take the lighting"), [mouse] { return LightRecordOf(mouse); },
        [mouse, previous] {
            mouse->SetLightInfo(previous);
            mouse->StoreProfile(false);
            mouse->ApplyProfileToPage();
        });
}

ApiReply CDeviceApiService::MouseSetKey(CCorvaneMouseDevice* mouse, const QString& button, const ApiArgs& function)
{
    const Parsed<int> position = ParseMouseButton(button);
    if (!position.ok()) {
        return FromProblem(position.problem);
    }
    const int p = *position.value;
    const QString name = QString::fromLatin1(kMouseButtonRows[static_cast<std::size_t>(p)].scriptName);
    // A position the parser accepts may still have no key index on this mouse; such a button is
    // refused before anything changes.
    if (mouse->GetPositionMaps().keyIndex[static_cast<std::size_t>(p)] == kNoKeyIndex) {
        return ApiReply::Error(api_error::kNotFound,
                               QStringLiteral("this mouse has no %1 button (position %2) it can change")
                                   .arg(name)
                                   .arg(p));
    }
    // The macro numbers the encoder uses are indexes into this list of names, read fresh from the
    // user data folder.
    const std::vector<QString> macros = MacroNames(mouse);
    const Parsed<KeyPageState> state = ParseKeyFunction(function, macros);
    if (!state.ok()) {
        return FromProblem(state.problem);
    }
    // The key page's encoding and its write flow.
    std::vector<KeyListEntry> list = mouse->GetKeyList();
    KeyListEntry& entry = list[static_cast<std::size_t>(p)];
    const KeyAssignmentBytes bytes =
        EncodeKeyPage(*state.value, entry.current, entry.defaultAssignment, static_cast<int>(macros.size()));
    // The key index of the entry is kept, and only the three assignment bytes are replaced.
    entry.current = {entry.current.keyIndex, bytes.a2, bytes.a1, bytes.a0};
    mouse->SetKeyList(list);
    mouse->ApplyProfileToPage();
    QVariantMap m;
    m[QStringLiteral("position")] = p;
    m[QStringLiteral("key")] = name;
    m[QStringLiteral("function")] = KeyFunctionLabel(state.value->function);
    // The packed assignment is shown as six hex digits with leading zeros; for example 0x102A is
    // shown as "00102a".
    m[QStringLiteral("assignment")] = QStringLiteral("%1").arg(bytes.Packed(), 6, 16, QLatin1Char('0'));
    const QString refused = QStringLiteral("the mouse did not take the key table");
    const std::shared_ptr<ApiPending> pending = AnswerLater(mouse, refused);
    // The reply map is built before the commit and copied into the callback, so a Written outcome
    // answers with exactly what was requested.
    mouse->CommitAssignments(false, [pending, m, refused](const CCorvaneMouseDevice::AssignmentWriteOutcome& outcome) {
        using W = CCorvaneMouseDevice::AssignmentWrite;
        switch (outcome.result) {
        case W::MacrosOverflow:
            pending->Answer(ApiReply::Error(
                api_error::kLimit,
                QStringLiteral("the macros the buttons use do not fit the mouse (%1)").arg(outcome.overflow)));
            return;
        case W::Refused:
            pending->Answer(ApiReply::Error(api_error::kDeviceFailed, refused));
            return;
        case W::SaveFailed:
            pending->Answer(ApiReply::Error(
                api_error::kWriteFailed,
                QStringLiteral("the button is on the mouse, but the profile file could not be written")));
            return;
        case W::Written:
            pending->Answer(ApiReply::Value(m));
            return;
        }
    });
    return ApiReply::Later(pending);
}

ApiReply CDeviceApiService::MouseMacros(CCorvaneMouseDevice* mouse)
{
    const std::vector<int> used = mouse->CollectMacroIndices();
    const std::vector<QString> names = MacroNames(mouse);
    QVariantList list;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        list.append(QVariantMap{{QStringLiteral("number"), i},
                                {QStringLiteral("name"), names[static_cast<std::size_t>(i)]},
                                {QStringLiteral("used"), std::find(used.begin(), used.end(), i) != used.end()}});
    }
    return ApiReply::Value(list);
}

ApiReply CDeviceApiService::MouseDownloadMacros(CCorvaneMouseDevice* mouse)
{
    const std::vector<int> used = mouse->CollectMacroIndices();
    const int result = mouse->WriteMacros(used);
    // A positive result is the overflow reported by WriteMacros. It is answered at once, with no
    // wait on the mouse.
    if (result > 0) {
        return ApiReply::Error(api_error::kLimit,
                               QStringLiteral("the macros the buttons use do not fit the mouse (%1)").arg(result));
    }
    const QString refused = QStringLiteral("the mouse did not take the macros");
    const std::shared_ptr<ApiPending> pending = AnswerLater(mouse, refused);
    const int count = static_cast<int>(used.size());
    // The wait is on the table write, not the settings block, and a success answers with the
    // number of macros the buttons use.
    mouse->WhenWritten(mouse->LastTableWrite(), [pending, refused, count](bool failed) {
        pending->Answer(failed ? ApiReply::Error(api_error::kDeviceFailed, refused) : ApiReply::Value(count));
    });
    return ApiReply::Later(pending);
}

ApiReply CDeviceApiService::MouseGetSettings(CCorvaneMouseDevice* mouse)
{
    return ApiReply::Value(SettingsRecordOf(mouse));
}

ApiReply CDeviceApiService::MouseSetSettings(CCorvaneMouseDevice* mouse, const ApiArgs& values)
{
    // The parser fails when polling is missing, so no separate empty check is needed here.
    const Parsed<int> polling = ParseMousePollingArgs(values);
    if (!polling.ok()) {
        return FromProblem(polling.problem);
    }
    const MouseSettings previous = mouse->GetMouseSettings();
    MouseSettings settings = previous;
    settings.reportStage = static_cast<uint16_t>(*polling.value);
    mouse->SetMouseSettings(settings);
    const bool saved = mouse->StoreProfile(false);
    mouse->ApplyProfileToPage();
    mouse->SendSettings(false);
    return AnswerSettingsWrite(
        mouse, saved, QStringLiteral("the mouse did not take the settings"),
        [mouse] { return SettingsRecordOf(mouse); },
        [mouse, previous] {
            mouse->SetMouseSettings(previous);
            mouse->StoreProfile(false);
            mouse->ApplyProfileToPage();
        });
}

// Unlike the other mouse calls, this one and SetDpi take the device text and do the lookup and the
// loaded check themselves.
ApiReply CDeviceApiService::GetDpi(const QString& device)
{
    ApiReply problem;
    CCorvaneMouseDevice* mouse = FindMouse(device, problem);
    if (!mouse) {
        return problem;
    }
    if (!Loaded(mouse)) {
        return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
    }
    return ApiReply::Value(DpiRecordOf(mouse));
}

ApiReply CDeviceApiService::SetDpi(const QString& device, const ApiArgs& values)
{
    ApiReply problem;
    CCorvaneMouseDevice* mouse = FindMouse(device, problem);
    if (!mouse) {
        return problem;
    }
    if (!Loaded(mouse)) {
        return ApiReply::Error(api_error::kBusy, QStringLiteral("the mouse is still loading; try again"));
    }
    const MouseDpiScale scale = mouse->GetDpiScale();
    const Parsed<DpiRequest> request = ParseDpiArgs(values, scale);
    if (!request.ok()) {
        return FromProblem(request.problem);
    }
    if (values.isEmpty()) {
        return ApiReply::Error(api_error::kInvalidArgument, QStringLiteral("nothing to set"));
    }
    const DpiRequest& r = *request.value;
    const std::vector<DpiStage> previous = mouse->GetDpiStages();
    const int previousActive = mouse->GetActiveDpiStage();
    std::vector<DpiStage> stages = previous;
    if (r.stage) {
        const std::size_t n = static_cast<std::size_t>(*r.stage);
        if (stages.size() <= n) {
            stages.resize(n + 1); // as the page: the list grows to the stage changed
        }
        DpiStage& s = stages[n];
        if (r.dpi) {
            // The requested DPI has already been checked against the scale by ParseDpiArgs; it is
            // converted to the mouse's steps here.
            s.dpiX = static_cast<uint16_t>(scale.StepsOfDpi(*r.dpi).value_or(0));
            // With no separate Y given and a stage not split into X and Y, Y follows X, so the
            // stage stays unsplit.
            if (!r.dpiY && s.stageXY == 0) {
                s.dpiY = s.dpiX;
            }
        }
        if (r.dpiY) {
            s.dpiY = static_cast<uint16_t>(scale.StepsOfDpi(*r.dpiY).value_or(0));
            // The split flag follows the values: dpi=800 with dpi-y=800 leaves the stage unsplit,
            // and dpi-y=1600 splits it.
            s.stageXY = s.dpiY != s.dpiX ? 1 : 0;
        }
        if (r.colour) {
            s.red = static_cast<uint8_t>(*r.colour >> 16);
            s.green = static_cast<uint8_t>(*r.colour >> 8);
            s.blue = static_cast<uint8_t>(*r.colour);
        }
        if (r.enabled) {
            s.stageActive = static_cast<uint8_t>(*r.enabled);
        }
    }
    // With no active stage given, the one in use is kept and checked against the edited list, so
    // switching it off is caught.
    const int active = r.active.value_or(previousActive);
    const auto enabled = [&](int n) {
        // A stage number past the end of the list counts as off.
        return n >= 0 && n < static_cast<int>(stages.size()) && stages[static_cast<std::size_t>(n)].stageActive != 0;
    };
    // As the page: the stage in use cannot be switched off, nor can the last stage that is on.
    if (!enabled(active)) {
        // The message depends on the cause: a requested stage that is off, or a change that
        // switched off the stage in use. Nothing has reached the mouse yet.
        return ApiReply::Error(api_error::kOutOfRange,
                               r.active ? QStringLiteral("stage %1 is off; switch it on first").arg(active)
                                        : QStringLiteral("stage %1 is the one in use; choose another first")
                                              .arg(active));
    }
    // The stages and the active stage are both set before the single profile store and settings
    // send.
    mouse->SetDpiStages(stages);
    mouse->SetActiveDpiStage(active);
    const bool saved = mouse->StoreProfile(false);
    mouse->ApplyProfileToPage();
    mouse->SendSettings(false);
    return AnswerSettingsWrite(
        mouse, saved, QStringLiteral("the mouse did not take the DPI stages"), [mouse] { return DpiRecordOf(mouse); },
        [mouse, previous, previousActive] {
            mouse->SetDpiStages(previous);
            mouse->SetActiveDpiStage(previousActive);
            mouse->StoreProfile(false);
            mouse->ApplyProfileToPage();
        });
}

ApiReply CDeviceApiService::MouseWriteProfile(CCorvaneMouseDevice* mouse, const QString& name)
{
    const QString refused = QStringLiteral("the profile is selected, but the mouse did not take it");
    const std::shared_ptr<ApiPending> pending = AnswerLater(mouse, refused);
    mouse->WriteProfileToDevice(false, [pending, refused, name](const CCorvaneMouseDevice::AssignmentWriteOutcome& outcome) {
        using W = CCorvaneMouseDevice::AssignmentWrite;
        // Refused and SaveFailed both end in the device-failure branch; only an overflow gets its
        // own message.
        if (outcome.result == W::MacrosOverflow) {
            pending->Answer(ApiReply::Error(api_error::kLimit,
                                            QStringLiteral("the profile is selected, but its macros do not fit "
                                                           "the mouse (%1); its buttons were not written")
                                                .arg(outcome.overflow)));
        } else if (outcome.result == W::Written) {
            pending->Answer(ApiReply::Value(name));
        } else {
            pending->Answer(ApiReply::Error(api_error::kDeviceFailed, refused));
        }
    });
    return ApiReply::Later(pending);
}

} // namespace orvid
