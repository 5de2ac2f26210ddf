// How the main window opens its child windows. Each runs modal on the UI thread and is single:
// while one is open (its handle in the main window) a second call does nothing and returns -1.
// Closing a child window closes only that window.
#pragma once

#include <QWidget>

#include <QRgb>

#include <functional>
#include <optional>
#include <vector>

namespace orvid {

class CMainWnd;
class WindowImplBase;

// The settings window: centred on the main window, or beside its right edge under the title
// (the "setbtn" placement). Returns how it was closed (0), or -1 when one is open already.
int ShowSetWnd(CMainWnd& main, bool centred);

// The colour palette started on `colour`, the colourful choice hidden. The colour picked when the
// user confirms, nothing when the window is closed or cancelled (or one is open already).
std::optional<QRgb> ShowColorSelectWnd(CMainWnd& main, QRgb colour);

// The palette for DPI stage `stage` of a mouse whose stage colours are `stageColours`: started on
// that stage's colour. A stage the mouse does not have opens nothing and gives nothing.
std::optional<QRgb> PickStageColour(CMainWnd& main, const std::vector<QRgb>& stageColours, int stage);

// The about window, centred on the main window. Returns 0 once closed, -1 when one is open already.
int ShowAboutWnd(CMainWnd& main);

namespace detail {
// Called with each child window once it is shown and before it waits for the user. Tests use it
// to drive the window. Empty in normal runs.
extern std::function<void(WindowImplBase* window)> g_childWindowShown;
} // namespace detail

} // namespace orvid
