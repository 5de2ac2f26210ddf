/*
 * Saves PNG pictures of each child window in both languages. Each modal window is opened through
 * its normal entry function. A one-shot hook, detail::g_childWindowShown or
 * detail::g_messageBoxShown, fires once the window is shown, grabs it and closes it with 0, and
 * that close ends the modal run. The skin frame is the exception: it is opened, grabbed and closed
 * directly. The main window's language is switched for each pass and restored at the end.
 */
#include "app/windows/dialog_screenshots.h"

#include "app/main_wnd.h"
#include "app/windows/dialog_entries.h"
#include "app/windows/set_wnd.h"
#include "app/windows/update_list_item.h"
#include "app/windows/skin_frame.h"
#include "platform/registered_messages.h"
#include "platform/ui_message_box.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>

namespace orvid {
namespace {

void SavePicture(QWidget* w, const QString& dir, const QString& name)
{
    // Runs pending events for three rounds, so layout and painting settle before the grab.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name), "PNG");
}

// Runs `open` with the next child window saved as `name` and then closed.
template <typename Open> void SaveChild(const QString& dir, const QString& name, Open open,
                                        const std::function<void(WindowImplBase*)>& prepare = {})
{
    // The hook clears itself on first use, so it acts only on the window that open() shows.
    detail::g_childWindowShown = [dir, name, prepare](WindowImplBase* w) {
        // Copies: clearing the hook ends this closure.
        const QString folder = dir, file = name;
        const std::function<void(WindowImplBase*)> ready = prepare;
        detail::g_childWindowShown = nullptr;
        if (ready)
            ready(w);
        SavePicture(w, folder, file);
        // Closing with 0 ends the modal run, which lets open() return.
        w->Close(0);
    };
    open();
    // Cleared again in case open() showed nothing, for example when a window was already open and
    // the call returned -1.
    detail::g_childWindowShown = nullptr;
}

} // namespace

void SaveChildWindowPictures(CMainWnd& main, const QString& dir)
{
    const int language = main.LanguageIndex();
    for (int lang : {0, 1}) {
        main.ApplyLanguage(lang);
        // Language 0 saves names without a suffix. Language 1 adds "_en".
        const QString suffix = lang == 0 ? QString() : QStringLiteral("_en");
        SaveChild(dir, QStringLiteral("setwnd%1.png").arg(suffix), [&] { ShowSetWnd(main, true); });
        // An update offered for the first item, ticked by the user.
        SaveChild(
            dir, QStringLiteral("setwnd_update%1.png").arg(suffix), [&] { ShowSetWnd(main, true); },
            [](WindowImplBase* w) {
                const platform::MessageId status = platform::appMessages().updateStatus;
                // Feeds the settings window update-status messages through HandleMessage, so its
                // list shows an update before the picture is taken.
                w->HandleMessage(status, kUpdateStatusSelect, 0);
                w->HandleMessage(status, kUpdateStatusNewVersion, 0x106);
                w->HandleMessage(status, kUpdateStatusItemState, 1);
                w->HandleMessage(status, kUpdateStatusOverall, 1);
                // The item's check box is clicked only when the window is a CSetWnd with an item
                // 0.
                if (auto* set = qobject_cast<CSetWnd*>(w); set && set->ItemControl(0))
                    set->ItemControl(0)->findChild<QAbstractButton*>(QStringLiteral("check_name_select"))->click();
            });
        SaveChild(dir, QStringLiteral("palette%1.png").arg(suffix), [&] { ShowColorSelectWnd(main, 0xFF0099FF); });
        SaveChild(dir, QStringLiteral("about%1.png").arg(suffix), [&] { ShowAboutWnd(main); });
        detail::g_messageBoxShown = [dir, suffix](QWidget* w) {
            SavePicture(w, dir, QStringLiteral("message%1.png").arg(suffix));
            static_cast<WindowImplBase*>(w)->Close(0);
        };
        ShowMessageBox(&main, QString(), QStringLiteral("message_text_22"), main.GetDPI(), true);
        detail::g_messageBoxShown = nullptr;
        // A null frame gives no skin picture.
        if (CSkinFrame* skin = ShowSkinFrame(main.FindControl(QStringLiteral("skinbtn")))) {
            SavePicture(skin, dir, QStringLiteral("skin%1.png").arg(suffix));
            skin->Close(0);
        }
    }
    // Restores the language in use before the pictures. A negative index is taken as 0.
    main.ApplyLanguage(language < 0 ? 0 : language);
}

} // namespace orvid
