// CDeviceApiService: devices and profiles.
#include "app/device_api_service.h"

#include "app/device_api_args.h"
#include "app/main_wnd.h"
#include "device_io/command_set.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "pages/device_profile_ui.h"
#include "pages/mp_device_power.h"
#include "platform/dbus_bridge.h"
#include "platform/trace.h"
#include "profiles/json_file_helper.h"
#include "profiles/profile_manager.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace orvid {
using namespace platform;

namespace {

// Maps a device kind number to the word its id is built from. Several kinds share a word (1 and 9
// both give "keyboard"), so Connected counts them together. Any kind not listed gives "device".
const char* ClassWord(int kind)
{
    switch (kind) {
    case 1:
    case 9:
        return "keyboard";
    case 2:
    case 6:
        return "mouse";
    case 3:
        return "mousepad";
    case 7:
        return "headset";
    default:
        return "device";
    }
}

// A USB version number (binary-coded decimal) as "1.05".
QString VersionText(quint16 bcd)
{
    // The two bytes are printed in hex, so BCD digits come out unchanged. For example, 0x0105
    // gives a high byte of 0x01, printed "1", and a low byte of 0x05, padded to two digits "05",
    // so the result is "1.05".
    return QStringLiteral("%1.%2").arg(bcd >> 8, 0, 16).arg(bcd & 0xFF, 2, 16, QLatin1Char('0'));
}

// Translates a profile result into an API reply. Done gives an empty value. The file-related
// results name outcome.file in their message.
ApiReply FromOutcome(const ProfileOutcome& outcome)
{
    switch (outcome.result) {
    case ProfileResult::Done:
        return ApiReply::Value({});
    case ProfileResult::Nothing:
        return ApiReply::Error(api_error::kNotFound, QStringLiteral("no such profile"));
    case ProfileResult::Limit:
        return ApiReply::Error(
            api_error::kLimit,
            QStringLiteral("the device holds %1 profiles already").arg(ProfileManager::kMaxProfiles));
    case ProfileResult::NameTaken:
        return ApiReply::Error(api_error::kNameTaken, QStringLiteral("another profile has that name"));
    case ProfileResult::NameRefused:
        return ApiReply::Error(api_error::kInvalidArgument,
                               QStringLiteral("a name must not hold control or bidirectional characters"));
    case ProfileResult::NameBlank:
        return ApiReply::Error(api_error::kInvalidArgument,
                               QStringLiteral("a profile name must not be blank"));
    case ProfileResult::NotAProfile:
        return ApiReply::Error(api_error::kFileRefused,
                               QStringLiteral("%1 is not a profile").arg(outcome.file));
    case ProfileResult::ReadFailed:
        return ApiReply::Error(api_error::kReadFailed, QStringLiteral("can't read %1").arg(outcome.file));
    case ProfileResult::WriteFailed:
        return ApiReply::Error(api_error::kWriteFailed, QStringLiteral("can't write %1").arg(outcome.file));
    }
    // Reached only for a result value outside the cases above.
    return ApiReply::Error(api_error::kDeviceFailed, QStringLiteral("failed"));
}

// The device's profile list as stored now.
std::vector<ProfileListEntry> ProfileEntries(CCorvaneUSBDevice* device, int* selected = nullptr)
{
    // A fresh manager is loaded from the device's data folder on each call. If the load fails, the
    // caller gets an empty list and a selection of -1, which looks the same as an empty list.
    ProfileManager manager(device->GetUserDataFolder(), device->GetDefaultProfilePath(), device->GetKind());
    const ProfileOutcome loaded = manager.Load();
    if (selected) {
        *selected = loaded.ok() ? manager.SelectedIndex() : -1;
    }
    return loaded.ok() ? manager.Entries() : std::vector<ProfileListEntry>{};
}

// Keeps list order, so an index chosen from these names is also an index into the entries they
// came from.
std::vector<QString> Names(const std::vector<ProfileListEntry>& entries)
{
    std::vector<QString> names;
    for (const ProfileListEntry& e : entries) {
        names.push_back(e.name);
    }
    return names;
}

} // namespace

CDeviceApiService::CDeviceApiService(CMainWnd& window) : m_wnd(window) {}

// Only the first call starts the readiness check, so there is only ever one chain of timer
// retries.
void CDeviceApiService::SetScanDone()
{
    if (m_scanDone) {
        return;
    }
    m_scanDone = true;
    CheckReady();
}

// A closed device, or one that is neither a mouse nor a keyboard, counts as loaded so that it
// never holds readiness back. A mouse counts once Loads() is above zero.
bool CDeviceApiService::Loaded(CCorvaneUSBDevice* device)
{
    if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device)) {
        return !mouse->IsOpen() || mouse->Loads() > 0;
    }
    auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device);
    if (!keyboard || !keyboard->IsOpen()) {
        return true;
    }
    // The reads of the load run on the device's job queue; the load counts once the UI thread has
    // applied them, so nothing the API writes is overwritten by a load still on its way.
    return keyboard->LoadCount() > 0;
}

// Polls every kReadyCheckMs until every connected device has loaded. With 50 and 10000, checks 1
// to 199 reschedule (199*50 < 10000). At the 200th check, 200*50 is not below 10000, so the API
// turns ready even if a load is still pending.
void CDeviceApiService::CheckReady()
{
    // With no device connected, loaded stays true and readiness comes on the first check.
    bool loaded = true;
    for (const auto& [id, d] : Connected()) {
        loaded = loaded && Loaded(d);
    }
    if (!loaded && ++m_readyChecks * kReadyCheckMs < kReadyWaitMs) {
        // Checked again shortly, only while the first load is pending.
        QTimer::singleShot(kReadyCheckMs, &m_wnd, [this] { CheckReady(); });
        return;
    }
    // Set before NoteChanges, because NoteChanges does nothing while not ready. Since m_told is
    // still empty, this first call signals every connected device as added, and only then is ready
    // emitted.
    m_ready = true;
    NoteChanges();
    if (m_bridge) {
        m_bridge->emitReady();
    }
}

// Numbers are counted per class word, so two mice become "mouse" and "mouse2". Closed devices are
// skipped and take no number, so an id can pass to another device when one closes.
std::vector<std::pair<QString, CCorvaneUSBDevice*>> CDeviceApiService::Connected() const
{
    std::vector<std::pair<QString, CCorvaneUSBDevice*>> out;
    std::map<QString, int> counts;
    // Keyboards first: a script's first device is the keyboard the program serves first.
    for (DeviceClass cls :
         {DeviceClass::Keyboard, DeviceClass::Mouse, DeviceClass::MousePad, DeviceClass::Headset}) {
        for (CCorvaneUSBDevice* d : m_wnd.DeviceList().Devices().Snapshot(cls)) {
            if (!d || !d->IsOpen()) {
                continue;
            }
            const QString word = QString::fromLatin1(ClassWord(d->GetKind()));
            const int n = ++counts[word];
            out.emplace_back(n == 1 ? word : word + QString::number(n), d);
        }
    }
    return out;
}

// Builds the list afresh and searches it. Returns an empty string for a device that is not open
// and connected.
QString CDeviceApiService::IdOf(const CCorvaneUSBDevice* device) const
{
    for (const auto& [id, d] : Connected()) {
        if (d == device) {
            return id;
        }
    }
    return {};
}

// Tries three things in order: an empty text gives the first device (a keyboard when one is open),
// then a case-insensitive id, then a position from 0 to count-1. An id match wins over a number.
// The text quoted in the error is cut to kMaxTextLength.
CCorvaneUSBDevice* CDeviceApiService::Find(const QString& text, ApiReply& problem) const
{
    const auto devices = Connected();
    if (devices.empty()) {
        problem = ApiReply::Error(api_error::kUnknownDevice, QStringLiteral("no device is connected"));
        return nullptr;
    }
    if (text.isEmpty()) {
        return devices.front().second;
    }
    for (const auto& [id, d] : devices) {
        if (id.compare(text, Qt::CaseInsensitive) == 0) {
            return d;
        }
    }
    // size-1 is at least 0 here, because the empty list was refused above.
    if (const std::optional<int> n = ParseBoundedInt(text, 0, static_cast<int>(devices.size()) - 1)) {
        return devices[static_cast<std::size_t>(*n)].second;
    }
    problem = ApiReply::Error(
        api_error::kUnknownDevice,
        QStringLiteral("no device \"%1\" (see: orvidctl list)").arg(text.left(ApiLimits::kMaxTextLength)));
    return nullptr;
}

// When the device is not a keyboard, the cast result is null, so null is returned together with
// kNotSupported. A keyboard still loading gives kBusy, so the API never writes before the first
// load is applied.
CCorvaneKeyboardDevice* CDeviceApiService::FindKeyboard(const QString& text, ApiReply& problem) const
{
    CCorvaneUSBDevice* device = Find(text, problem);
    if (!device) {
        return nullptr;
    }
    auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device);
    if (!keyboard) {
        problem = ApiReply::Error(
            api_error::kNotSupported,
            QStringLiteral("%1 is not a keyboard; this works on keyboards").arg(IdOf(device)));
    } else if (!Loaded(keyboard)) {
        problem =
            ApiReply::Error(api_error::kBusy, QStringLiteral("the keyboard is still loading; try again"));
        return nullptr;
    }
    return keyboard;
}

// A null device returns null and leaves the problem Find already set. Callers can therefore call
// Find and ProfilePage in sequence and test only the page.
CDeviceProfileUI* CDeviceApiService::ProfilePage(CCorvaneUSBDevice* device, ApiReply& problem) const
{
    auto* page = device ? qobject_cast<CDeviceProfileUI*>(device->GetProfileControl()) : nullptr;
    if (device && !page) {
        problem =
            ApiReply::Error(api_error::kNotSupported, QStringLiteral("%1 has no profiles").arg(IdOf(device)));
    }
    return page;
}

// Matches the device's profile file name against the uuid of each stored entry. Returns an empty
// name when nothing matches or the list cannot be loaded.
QString CDeviceApiService::CurrentProfileName(CCorvaneUSBDevice* device) const
{
    const QString id = device->GetProfileFileName();
    for (const ProfileListEntry& e : ProfileEntries(device)) {
        if (QString::fromStdString(e.uuid) == id) {
            return e.name;
        }
    }
    return {};
}

// Makes three comparisons. For example, if m_told is {keyboard:A, mouse:B} and now is
// {keyboard:C}, it emits deviceRemoved(mouse) and profileChanged(keyboard, C). m_told is replaced
// even without a bridge, so changes seen while no bridge is set are never signalled later.
void CDeviceApiService::NoteChanges()
{
    if (!m_ready) {
        return;
    }
    std::map<QString, QString> now;
    for (const auto& [id, d] : Connected()) {
        now[id] = CurrentProfileName(d);
    }
    for (const auto& [id, profile] : m_told) {
        if (!now.count(id) && m_bridge) {
            m_bridge->emitDeviceRemoved(id);
        }
    }
    for (const auto& [id, profile] : now) {
        const auto before = m_told.find(id);
        if (before == m_told.end()) {
            if (m_bridge) {
                m_bridge->emitDeviceAdded(id);
            }
        } else if (before->second != profile && m_bridge) {
            m_bridge->emitProfileChanged(id, profile);
        }
    }
    m_told = std::move(now);
}

ApiReply CDeviceApiService::Devices()
{
    QVariantList list;
    for (const auto& [id, d] : Connected()) {
        // The firmware version comes from the interface in use: the receiver's or the cable's.
        CommandChannel& channel = d->GetCommandChannel();
        const bool receiver = d->IsReceiverMode();
        QVariantMap m;
        m[QStringLiteral("id")] = id;
        m[QStringLiteral("kind")] = d->GetKind();
        m[QStringLiteral("class")] = d->GetClass();
        m[QStringLiteral("link")] = receiver ? QStringLiteral("receiver") : QStringLiteral("cable");
        m[QStringLiteral("firmware")] = VersionText(
            (receiver ? channel.receiverInterface() : channel.wiredInterface()).attributes().versionNumber);
        // The battery is known through the receiver: as the power display last showed it, else
        // read from the device now (the power status, 6 bytes of command 0x1A).
        if (receiver) {
            if (d->GetPowerControl() && d->GetPowerControl()->LastBattery() >= 0) {
                m[QStringLiteral("battery")] = d->GetPowerControl()->LastBattery();
            } else if (queryLink(channel)) {
                uint8_t status[6] = {};
                if (readStatus(channel, status, sizeof(status), 0) == kResultOk) {
                    m[QStringLiteral("battery")] = int{status[0]};
                }
            }
        }
        // May be empty when the device's profile file matches no stored entry.
        m[QStringLiteral("profile")] = CurrentProfileName(d);
        m[QStringLiteral("profileId")] = d->GetProfileFileName();
        list.append(m);
    }
    return ApiReply::Value(list);
}

ApiReply CDeviceApiService::Profiles(const QString& text)
{
    ApiReply problem;
    CCorvaneUSBDevice* device = Find(text, problem);
    if (!device || !ProfilePage(device, problem)) {
        return problem;
    }
    // A list that cannot be read is not an empty list.
    ProfileManager manager(device->GetUserDataFolder(), device->GetDefaultProfilePath(), device->GetKind());
    if (const ProfileOutcome loaded = manager.Load(); !loaded.ok()) {
        return FromOutcome(loaded);
    }
    // "number" is the position in the stored list, and "selected" compares it with the manager's
    // selected index.
    const int selected = manager.SelectedIndex();
    const std::vector<ProfileListEntry>& entries = manager.Entries();
    QVariantList list;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        QVariantMap m;
        m[QStringLiteral("number")] = i;
        m[QStringLiteral("name")] = entries[static_cast<std::size_t>(i)].name;
        m[QStringLiteral("id")] = QString::fromStdString(entries[static_cast<std::size_t>(i)].uuid);
        m[QStringLiteral("selected")] = i == selected;
        list.append(m);
    }
    return ApiReply::Value(list);
}

// ProfilePage accepts the null device Find may return, so one page check covers both failures. The
// entries are read before the selection, and the answered name comes from that read at the parsed
// index.
ApiReply CDeviceApiService::SelectProfile(const QString& text, const QString& profile)
{
    ApiReply problem;
    CCorvaneUSBDevice* device = Find(text, problem);
    CDeviceProfileUI* page = ProfilePage(device, problem);
    if (!page) {
        return problem;
    }
    const std::vector<ProfileListEntry> entries = ProfileEntries(device);
    const Parsed<int> index = ParseProfileChoice(profile, Names(entries));
    if (!index.ok()) {
        return FromProblem(index.problem);
    }
    const ProfileOutcome outcome = page->SelectProfile(*index.value, false);
    if (!outcome.ok()) {
        return FromOutcome(outcome);
    }
    // The window's apply flow: the device loads the profile, shows it, sends its lights; then the
    // device takes it.
    m_wnd.LoadSelectedProfile(device);
    // Placed after the load, so the profile-changed signal goes out before the device write is
    // answered.
    NoteChanges();
    return AnswerWhenApplied(device, entries[static_cast<std::size_t>(*index.value)].name);
}

// Takes one of three paths. A mouse is delegated. Any other non-keyboard device gets its macros
// written synchronously; a positive return is the overflow count, giving kLimit although the
// profile stays selected. A keyboard answers asynchronously.
ApiReply CDeviceApiService::AnswerWhenApplied(CCorvaneUSBDevice* device, const QString& name)
{
    if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device)) {
        // Its macros, key table and settings block (light, DPI stages, polling rate).
        return MouseWriteProfile(mouse, name);
    }
    auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device);
    if (!keyboard) {
        const int macros = device->WriteMacros(device->CollectMacroIndices());
        if (macros > 0) {
            return ApiReply::Error(api_error::kLimit,
                                   QStringLiteral("the profile is selected, but its macros do not "
                                                  "fit the device (%1)")
                                       .arg(macros));
        }
        return ApiReply::Value(name);
    }
    // The keyboard writes the profile's macros, key table and settings block on its job queue: the
    // answer comes once they ran.
    const QString refused = QStringLiteral("the profile is selected, but the keyboard did not take it");
    const std::shared_ptr<ApiPending> pending = AnswerLater(keyboard, refused);
    // The callback holds pending by shared pointer, so the answer can come after this call
    // returns. If no outcome is reported within kWriteWaitMs, AnswerLater's DeviceFailed answer is
    // given instead.
    keyboard->WriteProfileToDevice(false, [pending, refused, name](const CCorvaneKeyboardDevice::AssignmentWriteOutcome& outcome) {
        using W = CCorvaneKeyboardDevice::AssignmentWrite;
        if (outcome.result == W::MacrosOverflow) {
            pending->Answer(ApiReply::Error(api_error::kLimit,
                                            QStringLiteral("the profile is selected, but its macros do not "
                                                           "fit the device (%1); its keys were not written")
                                                .arg(outcome.overflow)));
        } else if (outcome.result == W::Written) {
            pending->Answer(ApiReply::Value(name));
        } else {
            pending->Answer(ApiReply::Error(api_error::kDeviceFailed, refused));
        }
    });
    return ApiReply::Later(pending);
}

ApiReply CDeviceApiService::CreateProfile(const QString& text, const QString& name)
{
    ApiReply problem;
    CCorvaneUSBDevice* device = Find(text, problem);
    CDeviceProfileUI* page = ProfilePage(device, problem);
    if (!page) {
        return problem;
    }
    // The name is checked and tested for duplicates before AddProfile, so a refused name creates
    // nothing. An empty name keeps whatever name AddProfile gives.
    const bool named = !name.isEmpty();
    if (named) {
        const Parsed<QString> checked = ParseProfileName(name);
        if (!checked.ok()) {
            return FromProblem(checked.problem);
        }
        if (ProfileManager::NameUsed(name, ProfileEntries(device))) {
            return ApiReply::Error(api_error::kNameTaken,
                                   QStringLiteral("a profile \"%1\" exists already").arg(name));
        }
    }
    // As the window's "new" button: the new profile becomes the selection.
    ProfileOutcome outcome = page->AddProfile();
    if (outcome.ok() && named) {
        outcome = page->RenameProfile(name);
    }
    if (!outcome.ok()) {
        return FromOutcome(outcome);
    }
    // Applied at once, so that a script's next call works on the new profile (the apply the list's
    // notification armed in the window is this one).
    m_wnd.LoadSelectedProfile(device);
    int selected = -1;
    const std::vector<ProfileListEntry> entries = ProfileEntries(device, &selected);
    // Answers with the name now stored as selected. If the list cannot be read, selected stays -1
    // and the requested name is used.
    return AnswerWhenApplied(device, selected >= 0 ? entries[static_cast<std::size_t>(selected)].name : name);
}

ApiReply CDeviceApiService::ExportProfile(const QString& text, const QString& profile, const QString& path,
                                          bool force)
{
    ApiReply problem;
    CCorvaneUSBDevice* device = Find(text, problem);
    if (!device || !ProfilePage(device, problem)) {
        return problem;
    }
    ProfileManager manager(device->GetUserDataFolder(), device->GetDefaultProfilePath(), device->GetKind());
    const ProfileOutcome loaded = manager.Load();
    if (!loaded.ok()) {
        return FromOutcome(loaded);
    }
    // An empty profile text exports the selected profile, without parsing.
    const Parsed<int> index = profile.isEmpty() ? Parsed<int>{manager.SelectedIndex(), {}}
                                                : ParseProfileChoice(profile, Names(manager.Entries()));
    if (!index.ok()) {
        return FromProblem(index.problem);
    }
    // The export writes to the path CheckCallerFile returned, and that path is also the answer, so
    // it may differ from the text given.
    const Parsed<QString> file = CheckCallerFile(path, true, force);
    if (!file.ok()) {
        return FromProblem(file.problem);
    }
    const ProfileOutcome outcome = manager.Export(*index.value, *file.value);
    if (!outcome.ok()) {
        return FromOutcome(outcome);
    }
    return ApiReply::Value(*file.value);
}

ApiReply CDeviceApiService::ImportProfile(const QString& text, const QString& path)
{
    ApiReply problem;
    CCorvaneUSBDevice* device = Find(text, problem);
    CDeviceProfileUI* page = ProfilePage(device, problem);
    if (!page) {
        return problem;
    }
    const Parsed<QString> file = CheckCallerFile(path, false, false);
    if (!file.ok()) {
        return FromProblem(file.problem);
    }
    // The imported profile is named by the title read from the file.
    const ProfileOutcome outcome =
        page->ImportProfile(*file.value, JsonFileHelper::GetFileTitle(*file.value));
    if (!outcome.ok()) {
        return FromOutcome(outcome);
    }
    const std::vector<ProfileListEntry> entries = ProfileEntries(device);
    // Answers with the name at the index the import reported when it is within the list, else the
    // last entry, else an empty string.
    if (outcome.index >= 0 && outcome.index < static_cast<int>(entries.size())) {
        return ApiReply::Value(entries[static_cast<std::size_t>(outcome.index)].name);
    }
    return ApiReply::Value(entries.empty() ? QString() : entries.back().name);
}

ApiReply CDeviceApiService::RenameProfile(const QString& text, const QString& profile, const QString& name)
{
    ApiReply problem;
    CCorvaneUSBDevice* device = Find(text, problem);
    CDeviceProfileUI* page = ProfilePage(device, problem);
    if (!page) {
        return problem;
    }
    const std::vector<ProfileListEntry> entries = ProfileEntries(device);
    const Parsed<int> index = ParseProfileChoice(profile, Names(entries));
    if (!index.ok()) {
        return FromProblem(index.problem);
    }
    const Parsed<QString> checked = ParseProfileName(name);
    if (!checked.ok()) {
        return FromProblem(checked.problem);
    }
    // The profile control's own rename, as the menu's name field uses it: the list file, the
    // profile file and the list shown.
    const ProfileOutcome outcome = page->RenameProfileAt(*index.value, *checked.value);
    if (!outcome.ok()) {
        // NameTaken is reported here with the requested name. Every other failure goes through
        // FromOutcome.
        if (outcome.result == ProfileResult::NameTaken) {
            return ApiReply::Error(api_error::kNameTaken,
                                   QStringLiteral("a profile \"%1\" exists already").arg(name));
        }
        return FromOutcome(outcome);
    }
    NoteChanges();
    // Answers with the name as ParseProfileName returned it, which is also the name passed to the
    // rename.
    return ApiReply::Value(*checked.value);
}

} // namespace orvid
