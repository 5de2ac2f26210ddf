// The colour palette window: picks one colour on the palette, from 20 remembered colours or from
// the collected slots, or typed as red, green and blue (0-255). The remembered colours, the
// collected slots and the last choices are kept in color_option_info.config. OK ends it with 1
// (ResultColour holds the colour), the close and cancel buttons with 0; closing it closes only
// this window.
#pragma once

#include "app/windows/color_options.h"
#include "platform/ui_window.h"

#include <QRgb>

class QAbstractButton;

namespace orvid {

class CColorPaletteUI;

class CColorSelectWnd : public WindowImplBase
{
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 572;
    static constexpr int kCollectedSlots = 10;

    explicit CColorSelectWnd(QRgb colour, QWidget* parent = nullptr);

    QString GetWindowClassName() const override { return QStringLiteral("ColorSelectWnd"); }
    QString GetSkinFile() override { return QStringLiteral("XML_PALLET"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) override;

    // Hides and disables the colourful choice ("7color", "7color_layout").
    void HideColourful();

    QRgb CurrentColour() const { return colour_; }
    QRgb ResultColour() const { return result_; }
    bool Colourful() const { return colourful_; }
    int ChosenOption() const { return chosenOption_; }
    int ChosenSlot() const { return chosenSlot_; }

    // The colour a swatch shows.
    static QRgb SwatchColour(const QWidget* swatch);
    static void SetSwatchColour(QWidget* swatch, QRgb colour);

private:
    void OnWindowInit();
    void OnSelectChanged(const QString& name, bool checked);
    void OnEditsDone();
    void ShowColourInEdits(QRgb colour);
    void CopyIntoCollectedSlot();
    void SaveOptions();
    void SaveCollected();
    QAbstractButton* Option(int n) const;
    QAbstractButton* Slot(int n) const;

    QRgb colour_;
    QRgb result_ = 0;
    bool colourful_ = false;
    int chosenOption_ = 4;
    int chosenSlot_ = 0;
    CColorPaletteUI* palette_ = nullptr;
};

} // namespace orvid
