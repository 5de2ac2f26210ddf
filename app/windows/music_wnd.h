// The music style window: four named colour groups (red, green, blue 0-9 each) and the selected
// group, edited on a copy of the main window's record. OK ends it with 1, the close button (and
// closing the window any other way) with 0; closing it closes only this window.
// A group whose stored name is still its default name ("第一组" ... of the default data) shows
// the default name of the language in use; the record keeps the stored name until the user types
// another, so that showing the window never changes the user's file.
#pragma once

#include "input_audio/music_style.h"
#include "platform/ui_window.h"

#include <array>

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
    // The default name of a group in the language in use.
    static QString DefaultNameText(int group);
    // Fills the name fields; `onlyDefaults` leaves every field alone but those still showing their
    // group's default name (a language switch).
    void ShowNames(bool onlyDefaults);
    void OnNameLeft(int group);

    MusicStyleRecord record_;
    std::array<QString, MusicStyleRecord::kGroups> shownNames_; // as last put into each field
};

} // namespace orvid
