// The music style window: four named colour groups (red, green, blue 0-9 each) and the selected
// group, edited on a copy of the main window's record. OK ends it with 1, the close button (and
// closing the window any other way) with 0; closing it closes only this window.
#pragma once

#include "input_audio/music_style.h"
#include "platform/ui_window.h"

namespace orvid {

class MusicWnd : public WindowImplBase
{
    Q_OBJECT
public:
    static constexpr int kWidth = 369;
    static constexpr int kHeight = 276;
    static constexpr int kSliderMax = 9;

    explicit MusicWnd(const MusicStyleRecord& record, QWidget* parent = nullptr);

    QString GetWindowClassName() const override { return QStringLiteral("MusicWnd"); }
    QString GetSkinFile() override { return QStringLiteral("XML_MUSIC"); }
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) override;

    const MusicStyleRecord& Record() const { return record_; }

private:
    void OnWindowInit();
    // The group of the first selected tab option, 0 when none is; -1 when an option is missing.
    int SelectedGroup() const;
    void ShowGroupColour(int group);

    MusicStyleRecord record_;
};

} // namespace orvid
