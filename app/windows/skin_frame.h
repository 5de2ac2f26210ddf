// The skin popup: pictures and colours for the main window's background, a custom picture from a
// file, and the default restored. A choice goes to every skin receiver; a picture of the list and
// the default are kept in main.ini. The popup sits under its button, right edges aligned, and goes
// when it loses the focus (or with Esc).
#pragma once

#include "app/windows/skin_observer.h"
#include "platform/ui_window.h"

#include <functional>

namespace orvid {

class CSkinFrame : public WindowImplBase
{
    Q_OBJECT
public:
    static constexpr const char* kDefaultBackground = "common/background.png";

    CSkinFrame() = default;

    QString GetWindowClassName() const override { return QStringLiteral("UISkinFrame"); }
    QString GetSkinFile() override { return QStringLiteral("XML_SKIN"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) override;

    // Places the popup so that its top-right corner sits at the button's bottom-right corner.
    void PlaceUnder(QWidget* button);

private:
    void ShowTab(int page);
};

// Opens the skin popup under `button` of the main window (not modal; it closes itself). Returns it.
CSkinFrame* ShowSkinFrame(QWidget* button);

// Makes `window` a skin receiver for as long as it lives: a change sets the background of its
// control "root" (a colour without picture, or a picture on background colour 0).
void AddSkinReceiverWindow(QWidget* window);

namespace detail {
// Answers the custom picture's file dialog in tests: returns the chosen path ("" = cancelled).
extern std::function<QString()> g_pickSkinImage;
} // namespace detail

} // namespace orvid
