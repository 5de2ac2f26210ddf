#pragma once
// Messages between programs over the D-Bus session bus (documented in docs/dbus.md). The program
// owns the bus name org.orvid.Sync and exports /org/orvid/Sync with the interface org.orvid.Sync:
//  - methods other programs call (each is posted to the main window as its registered message,
//    with the call's wParam and lParam): Instance, UpdateStatus, LightControlIn, WorkToolExport,
//    Game_Start, Game_End, Game_Kill, Game_Death;
//  - the signal LightControlOut (wParam, lParam) that the program emits.
// The WorkTool state block goes to a companion owning org.orvid.WorkTool (method CopyData).
// Without a bus the program runs on: `start` returns false and writes a trace line.

#include "platform/message_target.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace orvid::platform {

inline constexpr const char* kDBusService = "org.orvid.Sync";
inline constexpr const char* kDBusPath = "/org/orvid/Sync";
inline constexpr const char* kDBusInterface = "org.orvid.Sync";
inline constexpr const char* kWorkToolService = "org.orvid.WorkTool";
inline constexpr const char* kWorkToolPath = "/org/orvid/WorkTool";
inline constexpr const char* kWorkToolInterface = "org.orvid.WorkTool";
/// The size of the WorkTool state block.
inline constexpr int kWorkToolBlockSize = 1024;

class DBusAdaptor;
class DeviceApi;

class DBusBridge : public QObject
{
    Q_OBJECT
public:
    explicit DBusBridge(QObject* parent = nullptr);
    ~DBusBridge() override;

    /// Connects to the session bus (or the bus at `busAddress`, for tests), exports the object,
    /// takes the bus name, and from then on posts every incoming call to `target`. False, with a
    /// trace line, when there is no bus; the bridge then does nothing.
    bool start(WindowHandle target, const QString& busAddress = {});
    void stop();
    bool isConnected() const;
    /// The receiver incoming calls are posted to.
    void setTarget(WindowHandle target);

    /// WM_LIGHT_CONTROL_OUT_MSG "posted to all applications": emits the signal LightControlOut.
    void postLightControlOut(quint32 wParam, qint32 lParam);

    /// The device API the bus calls reach (none: every call answers that the program is starting).
    void setDeviceApi(DeviceApi* api) { api_ = api; }
    DeviceApi* deviceApi() const { return api_; }
    /// The device API's signals.
    void emitReady();
    void emitDeviceAdded(const QString& device);
    void emitDeviceRemoved(const QString& device);
    void emitProfileChanged(const QString& device, const QString& profile);

    /// True when a WorkTool companion owns org.orvid.WorkTool on the bus.
    bool workToolPresent() const;
    /// Sends the companion the block (`dataKind` 5 for the state block) with CopyData, without
    /// waiting for its answer. False when there is no bus or no companion (nothing is sent).
    bool sendWorkToolData(quint32 dataKind, const QByteArray& block);

private:
    friend class DBusAdaptor;
    void forward(MessageId message, quint32 wParam, qint32 lParam);

    QString connectionName_;
    bool connected_ = false;
    WindowHandle target_ = 0;
    DBusAdaptor* adaptor_ = nullptr;
    DeviceApi* api_ = nullptr;
};

} // namespace orvid::platform
