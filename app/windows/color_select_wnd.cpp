/*
 * Runs the colour palette window around one current colour, colour_, which can be set from four
 * places: the palette control, the remembered option buttons, the collected slot buttons and the
 * red, green and blue edits. Each colour-changing path points the palette at colour_, repaints the
 * "color_show_btn" swatch and rewrites the edits. CopyIntoCollectedSlot also writes colour_ into
 * the chosen slot when that slot is checked. Swatch colours are kept as ARGB text in each button's
 * "bkcolor" property, which SaveOptions and SaveCollected read back and pass to
 * UpdateUserColorOptions. OnWindowInit runs on the window-init notification and loads the stored
 * colours and choices before any other handler acts.
 */
#include "app/windows/color_select_wnd.h"

#include "app/windows/child_window_messages.h"
#include "platform/trace.h"
#include "platform/ui_colour_palette.h"
#include "platform/ui_language.h"
#include "platform/ui_notify.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>

#include <algorithm>

namespace orvid {
using namespace platform;

namespace {
// Red, green and blue edits in that order. ShowColourInEdits and OnEditsDone use the same index c
// for this array and for the colour parts.
const char* const kEdits[3] = {"color_edit_r", "color_edit_g", "color_edit_b"};
const char* const kOptionPrefix = "color_option_";
// The slot prefix contains the option prefix but does not start with it, and IndexOf matches only
// at the start of a name.
const char* const kSlotPrefix = "collect_color_option_";

// N of "<prefix>N", or -1.
int IndexOf(const QString& name, const char* prefix)
{
    const QLatin1String p(prefix);
    // The match is case-insensitive, so "Color_Option_3" also gives 3.
    if (!name.startsWith(p, Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const int n = name.mid(p.size()).toInt(&ok);
    // "color_option_12" gives 12. "color_option_", "color_option_x" and "color_option_-1" all give
    // -1, either because toInt fails or because the number is negative.
    return ok && n >= 0 ? n : -1;
}

// Changes a check with the button muted in NotifyBridge around setChecked, so restoring a stored
// choice is not handled like a click. A null button is ignored.
void SetCheckedQuietly(QAbstractButton* button, bool checked)
{
    if (!button)
        return;
    NotifyBridge::SetMuted(button, true);
    button->setChecked(checked);
    NotifyBridge::SetMuted(button, false);
}
} // namespace

// result_ stays 0 until OK is pressed with a palette present.
CColorSelectWnd::CColorSelectWnd(QRgb colour, QWidget* parent) : WindowImplBase(parent), colour_(colour) {}

void CColorSelectWnd::InitWindow()
{
    // palette_ stays null when the layout has no "Pallet" control. Every use checks for this, and
    // OK then closes with 2.
    palette_ = FindControl<CColorPaletteUI>(QStringLiteral("Pallet"));
    // Digits only: a typed number is limited to 0-255 when the edit is left.
    for (const char* name : kEdits) {
        // The validator is parented to its edit, so the edit owns it.
        if (auto* edit = FindControl<QLineEdit>(QString::fromLatin1(name)))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
    }
}

QRgb CColorSelectWnd::SwatchColour(const QWidget* swatch)
{
    // The colour is parsed back from the "bkcolor" text. A null swatch gives 0.
    return swatch ? ParseArgbText(swatch->property("bkcolor").toString().toStdString()) : 0;
}

void CColorSelectWnd::SetSwatchColour(QWidget* swatch, QRgb colour)
{
    if (!swatch)
        return;
    // Writes both the text that SwatchColour reads and a stylesheet, so the saved colour and the
    // painted colour come from the same value.
    swatch->setProperty("bkcolor", QString::fromStdString(ArgbText(colour)));
    // HexArgb keeps the alpha: 0xFF0099FF becomes "#ff0099ff".
    const QString name = QColor::fromRgba(colour).name(QColor::HexArgb);
    swatch->setStyleSheet(QStringLiteral("background-color: %1;").arg(name));
}

QAbstractButton* CColorSelectWnd::Option(int n) const
{
    // With no such control this returns null, which SwatchColour, SetSwatchColour and
    // SetCheckedQuietly all accept.
    return FindControl<QAbstractButton>(QString::fromLatin1(kOptionPrefix) + QString::number(n));
}

QAbstractButton* CColorSelectWnd::Slot(int n) const
{
    return FindControl<QAbstractButton>(QString::fromLatin1(kSlotPrefix) + QString::number(n));
}

void CColorSelectWnd::HideColourful()
{
    // Both the check button and its layout are hidden and disabled, so the choice can be neither
    // seen nor clicked.
    for (const char* name : {"7color", "7color_layout"}) {
        if (QWidget* w = FindControl(QString::fromLatin1(name))) {
            w->hide();
            w->setEnabled(false);
        }
    }
}

void CColorSelectWnd::OnWindowInit()
{
    // Options missing from the stored data stay empty optionals, so the layout's own swatches and
    // the member defaults remain.
    const ColorOptions stored = ReadColorOptions(ReadUserColorOptions());
    // The colour given, the colourful state.
    if (palette_)
        palette_->SetSelectColor(colour_);
    SetSwatchColour(FindControl(QStringLiteral("color_show_btn")), colour_);
    ShowColourInEdits(colour_);
    SetCheckedQuietly(FindControl<QAbstractButton>(QStringLiteral("7color")), colourful_);
    // The remembered colours (an option the file lacks keeps the layout's) and the collected entries.
    for (int i = 0; i < kColorOptionCount; ++i) {
        if (stored.options[size_t(i)])
            SetSwatchColour(Option(i), *stored.options[size_t(i)]);
    }
    // Without a stored choice, chosenOption_ keeps its initial 4.
    chosenOption_ = stored.selectedOption.value_or(chosenOption_);
    SetCheckedQuietly(Option(chosenOption_), true);
    for (int i = 0; i < kCollectedSlots; ++i) {
        QAbstractButton* slot = Slot(i);
        // The stored list may be shorter than kCollectedSlots. Positions beyond its end count as
        // empty slots.
        const bool known = size_t(i) < stored.collected.size() && stored.collected[size_t(i)];
        const bool holds = known && stored.collected[size_t(i)]->holds;
        if (!slot)
            continue;
        // A "UserData" of "1" is the mark that OnSelectChanged and SaveCollected test for a filled
        // slot. An empty slot keeps its layout colour.
        slot->setProperty("UserData", holds ? QStringLiteral("1") : QStringLiteral("0"));
        slot->setProperty("holds", holds);
        if (holds)
            SetSwatchColour(slot, stored.collected[size_t(i)]->colour);
    }
    chosenSlot_ = stored.selectedCollected.value_or(chosenSlot_);
    // Checking the chosen slot makes it the target of CopyIntoCollectedSlot from the first colour
    // change on, even while it is empty.
    SetCheckedQuietly(Slot(chosenSlot_), true);
}

void CColorSelectWnd::ShowColourInEdits(QRgb colour)
{
    // For example, 0xFF0099FF gives 0, 153 and 255.
    const int parts[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
    for (int c = 0; c < 3; ++c) {
        if (auto* edit = FindControl<QLineEdit>(QString::fromLatin1(kEdits[c])))
            edit->setText(QString::number(parts[c]));
    }
}

void CColorSelectWnd::CopyIntoCollectedSlot()
{
    QAbstractButton* slot = Slot(chosenSlot_);
    // Only a chosen slot that is also checked takes the colour. The slot is then saved with all
    // the others.
    if (slot && slot->isChecked()) {
        SetSwatchColour(slot, colour_);
        slot->setProperty("UserData", QStringLiteral("1"));
        slot->setProperty("holds", true);
        SaveCollected();
    }
    SetSwatchColour(FindControl(QStringLiteral("color_show_btn")), colour_);
    if (auto* show = FindControl<QLabel>(QStringLiteral("color_show_btn")))
        show->setPixmap(QPixmap());
    // A concrete colour ends the colourful mode, both in the flag and on its check button.
    colourful_ = false;
    SetCheckedQuietly(FindControl<QAbstractButton>(QStringLiteral("7color")), false);
}

void CColorSelectWnd::SaveOptions()
{
    // Each option position gets an entry. A missing button leaves nullopt, which is passed to
    // StoreOptionColours as it is.
    std::vector<std::optional<QRgb>> colours(kColorOptionCount);
    for (int i = 0; i < kColorOptionCount; ++i) {
        if (QAbstractButton* option = Option(i))
            colours[size_t(i)] = SwatchColour(option);
    }
    const int chosen = chosenOption_;
    // The lambda changes the document that UpdateUserColorOptions hands it. A failed write is only
    // traced.
    if (!UpdateUserColorOptions([&](Json::Value& doc) { StoreOptionColours(doc, colours, chosen); }))
        trace("color_option_info.config not written");
}

void CColorSelectWnd::SaveCollected()
{
    std::vector<std::optional<CollectedColour>> entries(kCollectedSlots);
    for (int i = 0; i < kCollectedSlots; ++i) {
        // The filled mark is taken from "UserData", not from the "holds" property.
        if (QAbstractButton* slot = Slot(i))
            entries[size_t(i)] = CollectedColour{SwatchColour(slot), slot->property("UserData").toString() == QLatin1String("1")};
    }
    const int chosen = chosenSlot_;
    if (!UpdateUserColorOptions([&](Json::Value& doc) { StoreCollectedColours(doc, entries, chosen); }))
        trace("color_option_info.config not written");
}

void CColorSelectWnd::OnSelectChanged(const QString& name, bool checked)
{
    // Names starting with the slot prefix are excluded here and reach the slot branch below.
    if (const int n = IndexOf(name, kOptionPrefix); n >= 0 && !name.startsWith(QLatin1String(kSlotPrefix))) {
        // Only the newly checked button acts. An unchecked notification is ignored.
        if (!checked)
            return;
        chosenOption_ = n;
        // The choice is saved first. SaveOptions reads the swatches, not colour_, so this order
        // does not change what is written.
        SaveOptions();
        colour_ = SwatchColour(Option(n));
        if (palette_)
            palette_->SetSelectColor(colour_);
        // The option's colour goes into a checked slot and the show swatch before the edits are
        // rewritten.
        CopyIntoCollectedSlot();
        ShowColourInEdits(colour_);
        return;
    }
    if (const int n = IndexOf(name, kSlotPrefix); n >= 0) {
        if (!checked)
            return;
        // chosenSlot_ changes even for an empty slot. That slot, now checked, then receives the
        // next colour through CopyIntoCollectedSlot, while the current colour stays as it is.
        chosenSlot_ = n;
        QAbstractButton* slot = Slot(n);
        if (!slot || slot->property("UserData").toString() != QLatin1String("1"))
            return;
        // Only a filled slot saves the slot choice and becomes the current colour.
        SaveCollected();
        colour_ = SwatchColour(slot);
        SetSwatchColour(FindControl(QStringLiteral("color_show_btn")), colour_);
        // This does what CopyIntoCollectedSlot does, without writing the colour back into the slot
        // it came from.
        colourful_ = false;
        SetCheckedQuietly(FindControl<QAbstractButton>(QStringLiteral("7color")), false);
        if (palette_)
            palette_->SetSelectColor(colour_);
        ShowColourInEdits(colour_);
        return;
    }
    if (name == QLatin1String("7color")) {
        colourful_ = checked;
        // Setting a dynamic property and then unpolishing and polishing makes the stylesheet
        // re-evaluate selectors on "colourful".
        if (auto* show = FindControl<QLabel>(QStringLiteral("color_show_btn")))
            show->setProperty("colourful", checked), show->style()->unpolish(show), show->style()->polish(show);
    }
}

void CColorSelectWnd::OnEditsDone()
{
    // A missing edit leaves its part at 0.
    int parts[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        auto* edit = FindControl<QLineEdit>(QString::fromLatin1(kEdits[c]));
        if (!edit)
            continue;
        const QString text = edit->text().trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        // "999" gives 255, an empty text gives 0, and "007" gives 7, which is then written back as
        // "7".
        parts[c] = ok ? std::clamp(value, 0, 255) : 0;
        // What the colour took is what the edit shows.
        if (text != QString::number(parts[c]))
            edit->setText(QString::number(parts[c]));
    }
    // Parts {255, 128, 0} give 0xFFFF8000. The alpha is always fully opaque.
    colour_ = 0xFF000000u | QRgb(parts[0]) << 16 | QRgb(parts[1]) << 8 | QRgb(parts[2]);
    if (palette_)
        palette_->SetSelectColor(colour_);
    CopyIntoCollectedSlot();
}

void CColorSelectWnd::Notify(TNotifyUI& msg)
{
    const QString name = msg.SenderName();
    const QString& type = msg.sType;
    if (type == QLatin1String(notify::kWindowInit)) {
        OnWindowInit();
    } else if (type == QLatin1String(notify::kClick)) {
        if (name.compare(QLatin1String("closebtn"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("laterbtn"), Qt::CaseInsensitive) == 0) {
            // Both buttons close with 0, which ShowColorSelectWnd turns into no colour.
            Close(0);
        } else if (name.compare(QLatin1String("okbtn"), Qt::CaseInsensitive) == 0) {
            if (!palette_) {
                Close(2);
                return;
            }
            // The result is read from the show swatch, which each colour change repaints.
            result_ = SwatchColour(FindControl(QStringLiteral("color_show_btn")));
            Close(1);
        }
    } else if (type == QLatin1String(notify::kSelectChanged)) {
        // A non-zero wParam means the button became checked.
        OnSelectChanged(name, msg.wParam != 0);
    } else if (type == QLatin1String(notify::kKillFocus) || type == QLatin1String(notify::kReturn)) {
        // Leaving any of the three edits, or pressing Return in it, re-reads all three.
        for (const char* edit : kEdits) {
            if (name == QLatin1String(edit)) {
                OnEditsDone();
                break;
            }
        }
    } else if (type == QLatin1String(notify::kColorChanged) && name == QLatin1String("Pallet")) {
        // Without a palette, colour_ keeps its value.
        colour_ = palette_ ? palette_->GetSelectColor() : colour_;
        CopyIntoCollectedSlot();
        // The edits are rewritten last, so they show the palette's colour.
        ShowColourInEdits(colour_);
    }
}

std::intptr_t CColorSelectWnd::HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t,
                                                   bool& handled)
{
    handled = false;
    // Child-window messages are tried first. When one is taken, 0 is returned at once.
    if (HandleChildWindowMessage(*this, msg, wParam, handled))
        return 0;
    switch (msg) {
    case WM_LANGUAGE_CHANGED_MSG:
        handled = true;
        // Repaints so texts drawn from the language files follow the new language.
        update();
        return 0;
    default:
        // Any other message is left unhandled and gives 0.
        return 0;
    }
}

} // namespace orvid
