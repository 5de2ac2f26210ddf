// The lighting pages of the keyboard, the mouse and the mouse pad as the window shows them: every
// list shows its longest item whole and no row is squeezed, in each language and in every mode, also
// after the language was switched while the pages were shown.
#include "pages/light_control.h"
#include "platform/ui_fonts.h"
#include "tests/shell/program_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <string>

using namespace orvid;
using orvid::test::WaitFor;

namespace {

class LightPageFitTest : public orvid::test::ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        InstallFontSubstitutions(); // the faces the program shows its texts in
        ASSERT_NO_FATAL_FAILURE(Plug({"keyboard", "mouse", "mousepad"}));
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(1000, 640)));
        ASSERT_TRUE(WaitFor([&] {
            return First(DeviceClass::Keyboard) && First(DeviceClass::Mouse) && First(DeviceClass::MousePad);
        }));
    }
};

// The part of `w` its parents leave on screen.
QRect ShownPart(const QWidget* w)
{
    QRect r = w->rect();
    for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
        r.translate(c->pos());
        r &= c->parentWidget()->rect();
    }
    return r;
}

// Where a closed list draws its current item's text.
QRect TextField(QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
}

} // namespace

TEST_F(LightPageFitTest, EveryListShowsItsLongestItemWholeInEachLanguageAndMode)
{
    const int language = wnd->LanguageIndex();
    // English first, switched to while the pages exist; then Chinese and English again.
    for (int lang : {1, 0, 1}) {
        wnd->ApplyLanguage(lang);
        for (DeviceClass cls : {DeviceClass::Keyboard, DeviceClass::Mouse, DeviceClass::MousePad}) {
            CCorvaneUSBDevice* device = First(cls);
            wnd->DeviceList().SelectTab(wnd->DeviceList().TabIndexOf(device));
            auto* page = qobject_cast<CLightControlUI*>(device->GetLightPage());
            ASSERT_TRUE(page);
            ASSERT_TRUE(WaitFor([&] { return page->isVisible(); }));
            const int shown = page->GetMode();
            for (int mode = 0; mode < page->GetModeCount(); ++mode) {
                page->SelectMode(mode);
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
                // The page is given the room its rows need, so that no row is squeezed.
                EXPECT_LE(page->minimumSizeHint().width(), page->width())
                    << device->GetDeviceFolderName().toStdString() << " mode " << mode << " language " << lang;
                for (QComboBox* combo : page->findChildren<QComboBox*>()) {
                    if (!combo->isVisible() || combo->count() == 0)
                        continue;
                    const std::string where = device->GetDeviceFolderName().toStdString() + " mode " +
                                              std::to_string(mode) + " language " + std::to_string(lang) +
                                              " " + combo->objectName().toStdString();
                    const QFontMetrics metrics = combo->fontMetrics();
                    int longest = 0;
                    QString item;
                    for (int k = 0; k < combo->count(); ++k) {
                        const int w = metrics.horizontalAdvance(combo->itemText(k));
                        if (w > longest)
                            longest = w, item = combo->itemText(k);
                    }
                    EXPECT_GE(TextField(combo).width(), longest) << where << " cuts \"" << item.toStdString() << "\"";
                    EXPECT_EQ(ShownPart(combo).size(), combo->size()) << where << " is cut by its row";
                }
            }
            page->SelectMode(shown);
        }
    }
    wnd->ApplyLanguage(language < 0 ? 0 : language);
}
