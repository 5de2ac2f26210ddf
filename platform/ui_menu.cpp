/*
 * Reads menu XML into item specs and builds a QMenu with texts from the language table. It pops
 * the menu up at a corner worked out from an anchor point and alignment flags. CTrayIcon wraps a
 * system tray icon and forwards its activations as mouse message numbers.
 */
#include "platform/ui_menu.h"

#include "platform/file_read.h"
#include "platform/ui_builder.h"
#include "platform/ui_fonts.h"
#include "platform/ui_language.h"

#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QXmlStreamReader>

namespace orvid {

bool ParseMenuFile(const QByteArray& bytes, std::vector<MenuItemSpec>& items)
{
    std::vector<MenuItemSpec> result;
    QXmlStreamReader xml(bytes);
    // Unlike the language parser, a failed parse leaves `items` untouched.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Menu"))
        return false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("MenuElement")) {
            const auto a = xml.attributes();
            result.push_back({a.value(QLatin1String("name")).toString(),
                              a.value(QLatin1String("text")).toString(),
                              a.value(QLatin1String("userdata")).toString()});
        } else if (xml.name() == QLatin1String("Separator")) {
            // A value-initialized spec, with its empty name, stands for a separator.
            result.push_back({});
        }
        // Nested and unknown elements are skipped, so the loop only visits the Menu's direct
        // children.
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        return false;
    items = std::move(result);
    return true;
}

QPoint MenuTopLeft(QPoint pt, QSize size, unsigned alignment)
{
    QPoint p = pt;
    // Only left and top move the point; right, bottom or no flag leave pt as the top-left.
    // Example: pt (500, 300), size 120×80 and left|top give (380, 220).
    if (alignment & kMenuAlignLeft)
        p.rx() -= size.width();
    if (alignment & kMenuAlignTop)
        p.ry() -= size.height();
    return p;
}

CMenuWnd::CMenuWnd() = default;
CMenuWnd::~CMenuWnd() = default;

bool CMenuWnd::Init(const QString& menuFile, QPoint pt, unsigned alignment, Handler onChosen)
{
    QByteArray bytes;
    std::vector<MenuItemSpec> items;
    if (!platform::ReadDataFile(CDialogBuilder::ResolvePath(menuFile), &bytes) || !ParseMenuFile(bytes, items))
        return false;
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName(QStringLiteral("popup_menu"));
    menu_->setFont(CFontTable::Shared().GetFont(CFontTable::kDefaultFontId, 96));
    const auto& res = CResourceManager::GetInstance();
    for (const MenuItemSpec& item : items) {
        if (item.name.isEmpty()) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(res.GetText(item.text));
        action->setObjectName(item.name);
        // The command is captured by value, so the handler gets the text as it was in the language
        // in use when the menu was built.
        MenuCmd cmd{item.name, item.userData, res.GetText(item.text)};
        QObject::connect(action, &QAction::triggered, menu_.get(), [onChosen, cmd] {
            if (onChosen)
                onChosen(cmd);
        });
    }
    // popup does not wait, so Init returns while the menu is open. menu_ owns the menu until Init
    // runs again or the object goes.
    menu_->popup(MenuTopLeft(pt, menu_->sizeHint(), alignment));
    return true;
}

void CMenuWnd::Close()
{
    if (menu_)
        menu_->close();
}

CTrayIcon::CTrayIcon() = default;
CTrayIcon::~CTrayIcon() = default;

void CTrayIcon::CreateTrayIcon(const QIcon& icon, const QString& tip, Handler onMouse)
{
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [onMouse](QSystemTrayIcon::ActivationReason reason) {
                         if (!onMouse)
                             return;
                         if (reason == QSystemTrayIcon::Trigger)
                             onMouse(0x202);
                         else if (reason == QSystemTrayIcon::Context)
                             onMouse(0x205);
                     });
    // Without a tray, the icon is created and wired but stays hidden, so IsShown reports false.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        icon_->show();
}

void CTrayIcon::DeleteTrayIcon()
{
    if (icon_)
        icon_->hide();
    icon_.reset();
}

bool CTrayIcon::IsShown() const
{
    return icon_ && icon_->isVisible();
}

bool CTrayIcon::IsAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace orvid
