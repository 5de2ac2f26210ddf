// DPI of the UI layer: a window's layouts are drawn for DPI 96 and scale by DPI / 96.
#pragma once

#include <QString>
#include <QWidget>

namespace orvid {

// The DPI values a window accepts.
inline constexpr int kAcceptedDpis[] = {48, 72, 96, 120, 144, 168, 192};
bool IsAcceptedDpi(int dpi);

// Scales the sizes of a widget tree (minimum/maximum sizes, positions of children placed without a
// layout, layout margins and spacings, icon sizes) to `dpi`, from the values the layout file gave
// (remembered on first call), so repeated calls never accumulate rounding.
void ApplyDpiToTree(QWidget* root, int dpi);

// A style sheet with every "<n>px" scaled to `dpi`.
QString ScaleStyleSheet(const QString& qss, int dpi);

inline int ScaleByDpi(int value, int dpi)
{
    return (value * dpi + 48) / 96;
}

} // namespace orvid
