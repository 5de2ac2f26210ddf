// Colours of the dark look shared by the custom controls that draw the device pictures.
#pragma once

#include <QColor>

namespace orvid::skin {

inline const QColor kAccent{0x3E, 0xA6, 0xFF};     // selection and focus
inline const QColor kFocus{0x00, 0x99, 0xFF};      // keyboard focus (as the style sheet's :focus)
inline const QColor kFocusInner{0xE8, 0xEB, 0xF0}; // its inner line, seen on any light colour
inline const QColor kAccentWarm{0xFF, 0xA6, 0x3E}; // "assigned" marks
inline const QColor kCapTop{0x34, 0x38, 0x40};     // key cap, upper edge
inline const QColor kCapBottom{0x22, 0x25, 0x2B};  // key cap, lower edge
inline const QColor kCapBorder{0x45, 0x4A, 0x54};
inline const QColor kLegendUnlit{0x8A, 0x91, 0x9C}; // legend colour with the light off
inline const QColor kBodyTop{0x1C, 0x1F, 0x25};     // device body
inline const QColor kBodyBottom{0x12, 0x14, 0x18};
inline const QColor kBodyBorder{0x33, 0x37, 0x40};
inline const QColor kDark{0x10, 0x11, 0x14};

} // namespace orvid::skin
