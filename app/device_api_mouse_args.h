// The device API's arguments for a mouse: its buttons, its DPI stages and its polling rate. As
// device_api_args.h: validated before anything reaches the mouse or a file.
#pragma once

#include "app/device_api_args.h"
#include "devices/mouse_dpi_scale.h"

namespace orvid {

// A button: its name (left, right, middle, forward, back, dpi-up, dpi-down, dpi-cycle, gm, m8,
// fire; case ignored, "_" for "-") or its position 0-10.
Parsed<int> ParseMouseButton(const QString& text);

// A DPI change: "stage" 0-4 with what changes of it: "dpi" (its DPI, or X DPI), "dpi-y" (its own Y
// DPI), "colour" (or "color"), "enabled" flag; and "active" 0-4, the stage in use. A DPI is a whole
// number from the scale's lowest to its highest DPI; a scale the mouse has not reported takes none.
struct DpiRequest
{
    std::optional<int> stage, dpi, dpiY, enabled, active;
    std::optional<std::uint32_t> colour;
};
Parsed<DpiRequest> ParseDpiArgs(const platform::ApiArgs& args, const MouseDpiScale& scale);

// The mouse's settings: "polling" 0-4 (its report stage).
Parsed<int> ParseMousePollingArgs(const platform::ApiArgs& args);

} // namespace orvid
