// The about window: the program's name and version. Its close button (or the window menu's close)
// closes only this window.
#pragma once

#include "platform/ui_window.h"

namespace orvid {

class CAboutWnd : public WindowImplBase
{
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 572;

    // `version`: the program's version text ("V0.1.0").
    explicit CAboutWnd(QString version, QWidget* parent = nullptr);

    QString GetWindowClassName() const override { return QStringLiteral("AboutWnd"); }
    QString GetSkinFile() override { return QStringLiteral("XML_ABOUT"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) override;

private:
    void ShowVersion();

    QString version_;
};

} // namespace orvid
