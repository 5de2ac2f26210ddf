/*
 * Builds the skin popup and the background receivers it feeds. A click on a listed picture, a
 * colour, the reset or the custom choice becomes a SkinChangedParam broadcast through the one
 * ObserverImpl. Each window passed to AddSkinReceiverWindow owns a RootBackground that restyles
 * its "root" child on every broadcast and leaves the observer when the window is destroyed. Listed
 * pictures and the reset are also written to main.ini. ShowSkinFrame creates, sizes, places and
 * shows the popup, which deletes itself when closed.
 */
#include "app/windows/skin_frame.h"

#include "platform/trace.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"

#include <QColor>
#include <QFileDialog>
#include <QFileInfo>
#include <QStackedWidget>

namespace orvid {
using namespace platform;

namespace detail {
// Empty unless a test sets it; Notify then calls it instead of opening the file dialog.
std::function<QString()> g_pickSkinImage;
} // namespace detail

namespace {

bool Is(const QString& name, const char* what)
{
    return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

// A picture named by the skin folder, or a file's own path.
QString PictureUrl(const QString& image)
{
    // Absolute paths, such as a file picked through the custom dialog, are used as given; other
    // names resolve against the skin folder.
    if (QFileInfo(image).isAbsolute())
        return image;
    return CDialogBuilder::ResolvePath(image);
}

// Applies a change to the window's "root": kept as the properties "bkcolor" and "bkimage".
class RootBackground : public QObject, public ReceiverImpl
{
public:
    // Parented to the window, it is destroyed with it, and its destructor removes it from the
    // observer before any later broadcast.
    explicit RootBackground(QWidget* window) : QObject(window), window_(window)
    {
        ObserverImpl::Instance().AddReceiver(this);
    }
    ~RootBackground() override { ObserverImpl::Instance().RemoveReceiver(this); }

    bool Receive(SkinChangedParam param) override
    {
        // A window without a "root" child refuses the change, so Broadcast does not count it.
        QWidget* root = window_->findChild<QWidget*>(QStringLiteral("root"));
        if (!root)
            return false;
        // The unused half is blanked: a colour choice drops the picture, and a picture choice sets
        // colour 0, written "#00000000" as transparent ARGB.
        const QRgb colour = param.colour ? param.bkcolor : 0;
        const QString image = param.colour ? QString() : param.bgimage;
        root->setProperty("bkcolor", QColor::fromRgba(colour).name(QColor::HexArgb));
        root->setProperty("bkimage", image);
        QString sheet = QStringLiteral("QWidget#root { background-color: %1;").arg(QColor::fromRgba(colour).name(QColor::HexArgb));
        if (!image.isEmpty()) {
            QString url = PictureUrl(image);
            // Double quotes are escaped because the path sits inside a quoted url() of the style
            // sheet.
            url.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            sheet += QStringLiteral(" border-image: url(\"%1\") 0 0 0 0 stretch stretch;").arg(url);
        }
        root->setStyleSheet(sheet + QStringLiteral(" }"));
        return true;
    }

private:
    QWidget* window_;
};

} // namespace

void CSkinFrame::InitWindow()
{
    // The pictures and colours on their buttons.
    for (QWidget* button : GetRoot()->findChildren<QWidget*>()) {
        QString url;
        if (button->objectName() == QLatin1String("skin_image_btn")) {
            url = CDialogBuilder::ResolvePath(button->property("UserData").toString());
            url.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            button->setStyleSheet(QStringLiteral("border-image: url(\"%1\") 0 0 0 0 stretch stretch;").arg(url));
        } else if (button->objectName() == QLatin1String("skin_color_btn")) {
            button->setStyleSheet(QStringLiteral("background-color: %1;").arg(button->property("bkcolor").toString()));
        }
    }
}

void CSkinFrame::ShowTab(int page)
{
    if (auto* tabs = FindControl<QStackedWidget>(QStringLiteral("skin_tab")))
        tabs->setCurrentIndex(page);
}

void CSkinFrame::Notify(TNotifyUI& msg)
{
    if (msg.sType != QLatin1String(notify::kClick) || !msg.pSender)
        return;
    const QString name = msg.SenderName();
    if (Is(name, "skin_image_btn")) {
        const QString image = msg.pSender->property("UserData").toString();
        // A listed picture is broadcast and stored with flag 1; a colour choice below is broadcast
        // only and is not kept in main.ini.
        ObserverImpl::Instance().Broadcast({false, 0, image});
        if (!WriteSkinChoice(true, image))
            trace("main.ini not written");
    } else if (Is(name, "skin_color_btn")) {
        // The bkcolor property's colour string is parsed by QColor into ARGB.
        const QRgb colour = QColor(msg.pSender->property("bkcolor").toString()).rgba();
        ObserverImpl::Instance().Broadcast({true, colour, QString()});
    } else if (Is(name, "skin_color")) {
        ShowTab(1);
    } else if (Is(name, "skin_image")) {
        ShowTab(0);
    } else if (Is(name, "skin_reset")) {
        // Reset broadcasts the default picture and stores it with flag 0.
        ObserverImpl::Instance().Broadcast({false, 0, QString::fromLatin1(kDefaultBackground)});
        if (!WriteSkinChoice(false, QString::fromLatin1(kDefaultBackground)))
            trace("main.ini not written");
    } else if (Is(name, "skin_Custom")) {
        QString path;
        if (detail::g_pickSkinImage) {
            path = detail::g_pickSkinImage();
        } else {
            const auto& texts = CResourceManager::GetInstance();
            // The dialog takes the keyboard: the popup must not close under it.
            setWindowFlag(Qt::Popup, false);
            path = QFileDialog::getOpenFileName(parentWidget(), texts.GetText(QStringLiteral("skin_custom_title")),
                                                QString(),
                                                texts.GetText(QStringLiteral("skin_png_filter")) +
                                                    QStringLiteral(" (*.png *.PNG);;") +
                                                    texts.GetText(QStringLiteral("skin_all_filter")) +
                                                    QStringLiteral(" (*)"));
        }
        // An empty path, such as a cancelled dialog, broadcasts nothing; a custom picture is not
        // written to main.ini, and the popup closes either way.
        if (!path.isEmpty())
            ObserverImpl::Instance().Broadcast({false, 0, path});
        Close(0);
    }
}

std::intptr_t CSkinFrame::HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t,
                                              bool& handled)
{
    handled = false;
    // The low four bits of a system-command wParam are masked off, as Win32 requires, before
    // comparing with SC_CLOSE.
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        handled = true;
        Close(0);
    } else if (msg == WM_ACTIVATE && wParam == 0 && isVisible() && windowFlags().testFlag(Qt::Popup)) {
        // Focus lost: the popup goes.
        handled = true;
        // Once the custom choice has cleared Qt::Popup, losing the focus to its dialog no longer
        // closes the popup.
        Close(0);
    }
    return 0;
}

void CSkinFrame::PlaceUnder(QWidget* button)
{
    // The size is settled first so that width() is final when the right edges are aligned; with no
    // button only the size changes.
    adjustSize();
    if (!button)
        return;
    const QPoint bottomRight = button->mapToGlobal(QPoint(button->width(), button->height()));
    // Example: a button whose bottom-right corner is at (800, 60) and a popup 300 wide put the
    // popup at (500, 60).
    move(bottomRight.x() - width(), bottomRight.y());
}

CSkinFrame* ShowSkinFrame(QWidget* button)
{
    auto* frame = new CSkinFrame;
    frame->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Closing deletes the frame, so the returned pointer is valid only until the popup closes.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* owner = button ? button->window() : nullptr;
    // If the skin cannot be built the frame is deleted and null is returned.
    if (!frame->Create(owner, QStringLiteral("skinframe"), QRect(), false)) {
        trace("skin popup not built");
        delete frame;
        return nullptr;
    }
    // The popup takes the owner's DPI only when the owner is a WindowImplBase.
    if (auto* window = qobject_cast<WindowImplBase*>(owner))
        frame->SetDPI(window->GetDPI());
    frame->PlaceUnder(button);
    frame->show();
    if (QWidget* first = frame->FindControl(QStringLiteral("skin_image")))
        first->setFocus(Qt::PopupFocusReason);
    return frame;
}

void AddSkinReceiverWindow(QWidget* window)
{
    // The receiver is owned by the window through Qt parenting; a null window registers nothing.
    if (window)
        new RootBackground(window);
}

} // namespace orvid
