// Pictures of the main window's child windows for scripts/screenshots: the settings window (as it
// opens and with an update offered), the skin popup, the colour palette, a message window and the
// about window, in Chinese and in English (setwnd.png, setwnd_en.png, ...).
#pragma once

#include <QString>

namespace orvid {

class CMainWnd;

void SaveChildWindowPictures(CMainWnd& main, const QString& dir);

} // namespace orvid
