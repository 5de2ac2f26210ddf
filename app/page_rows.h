// Where the window's dispatch hands the rows of the pages it does not carry out itself: the
// lighting page with its music controls, and the pages still to come (mouse settings and DPI
// stages, shooting page, headset voice pages). Each page plugs in here and nowhere else.
#pragma once

#include "app/dispatch_table.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace orvid {

class CCorvaneUSBDevice;
struct TNotifyUI;

// A row of the lighting page or its music controls, for the current device (none for the rows of
// the music light that need no device). `value` is the notification's first value.
void RouteToLightPage(CCorvaneUSBDevice* device, const DispatchHit& hit, const TNotifyUI& msg);

// The rows of the headset's voice and voice-changer pages, for the current device when it is a
// headset; `window` and `dpi` are those of the message a refused name shows.
bool IsHeadsetRow(DispatchOp op);
void RouteToHeadset(CCorvaneUSBDevice* device, const DispatchHit& hit, const TNotifyUI& msg, QWidget* window,
                    int dpi);

// A row of the shooting page of the current mouse (app/page_rows_shoot.cpp). `pickFile` is the
// window's file picker for gun files (save: the name completed and its replacement agreed to).
bool IsShootPageOp(DispatchOp op);
void RouteToShootPage(CCorvaneUSBDevice* device, const DispatchHit& hit,
                      const std::function<QString(bool save)>& pickFile);

// A row of a page that is not built yet: traced, nothing else.
void RouteToPagePlaceholder(const char* page, const DispatchHit& hit, const TNotifyUI& msg);

} // namespace orvid
