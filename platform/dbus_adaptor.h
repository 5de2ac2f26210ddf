#pragma once
// The object exported at /org/orvid/Sync (see docs/dbus.md). Private to the platform folder.

#include <QObject>

namespace orvid::platform {

class DBusBridge;

class DBusAdaptor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvid.Sync")

public:
    explicit DBusAdaptor(DBusBridge* bridge);

public slots:
    // WM_APP_INSTANCE_MSG: come to the front.
    Q_SCRIPTABLE void Instance(uint wParam, int lParam);
    // WM_UPDATE_STATUS_MSG (status code, value).
    Q_SCRIPTABLE void UpdateStatus(uint status, int value);
    // WM_LIGHT_CONTROL_IN_MSG: wParam must be 1; lParam is the new light-control flag.
    Q_SCRIPTABLE void LightControlIn(uint wParam, int lParam);
    // WM_WORKTOOL_EXPORT_MSG: the state block is sent to the WorkTool companion.
    Q_SCRIPTABLE void WorkToolExport();
    // The game messages: wParam 0, 1 or 2; lParam a light mode.
    Q_SCRIPTABLE void Game_Start(uint wParam, int lParam);
    Q_SCRIPTABLE void Game_End(uint wParam, int lParam);
    Q_SCRIPTABLE void Game_Kill(uint wParam, int lParam);
    Q_SCRIPTABLE void Game_Death(uint wParam, int lParam);

signals:
    // WM_LIGHT_CONTROL_OUT_MSG: wParam 1, lParam 1 = this program drives the device lights, 0 = not.
    Q_SCRIPTABLE void LightControlOut(uint wParam, int lParam);

private:
    DBusBridge* bridge_;
};

} // namespace orvid::platform
