// Tray icon and popup menus of the UI layer.
//
// Menu file format (UTF-8 XML, in the skin folder):
//   <Menu>
//     <MenuElement name="setwnd_menu" text="setwnd_menu_text" userdata="" />
//     <Separator />
//   </Menu>
// "text" may be a language key.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace orvid {

// The item the user chose in a popup menu.
struct MenuCmd
{
    QString name;
    QString userData;
    QString text;
};

struct MenuItemSpec
{
    QString name; // empty for a separator
    QString text;
    QString userData;
};

// Parses a menu file's bytes; false when they are not a menu file.
bool ParseMenuFile(const QByteArray& bytes, std::vector<MenuItemSpec>& items);

// Alignment flags of a popup menu: the side of the anchor point the menu extends to.
enum MenuAlignment : unsigned
{
    kMenuAlignLeft = 2,   // the menu ends at the point's x (extends to the left)
    kMenuAlignTop = 4,    // the menu ends at the point's y (extends upwards)
    kMenuAlignRight = 8,  // the menu starts at the point's x
    kMenuAlignBottom = 16 // the menu starts at the point's y
};
// Top-left corner of a menu of `size` anchored at `pt` with `alignment`.
QPoint MenuTopLeft(QPoint pt, QSize size, unsigned alignment);

class CMenuWnd
{
public:
    using Handler = std::function<void(const MenuCmd&)>;

    CMenuWnd();
    ~CMenuWnd();

    // Opens the menu of a menu file (relative to the resource folder) at `pt`; `onChosen` gets the
    // chosen item. Returns false when the file can't be read.
    bool Init(const QString& menuFile, QPoint pt, unsigned alignment, Handler onChosen);
    QMenu* Menu() const { return menu_.get(); }
    void Close();

private:
    std::unique_ptr<QMenu> menu_;
};

// The tray icon: forwards clicks as mouse message numbers (0x202 left button up, 0x205 right
// button up) to a callback.
class CTrayIcon
{
public:
    using Handler = std::function<void(unsigned mouseMessage)>;

    CTrayIcon();
    ~CTrayIcon();

    void CreateTrayIcon(const QIcon& icon, const QString& tip, Handler onMouse);
    void DeleteTrayIcon();
    bool IsShown() const;
    // Whether the desktop has a tray at all.
    static bool IsAvailable();

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace orvid
