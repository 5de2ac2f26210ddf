/*
 * Runs the recoil page for the guns. InitShootPage finds its controls by name and loads every gun
 * from the store. SelectGun and SelectBullet mark the chosen option and call ShowBullet, which
 * reads the bullet from the store into the edits, the direction boxes and the recoil picture.
 * SaveBullet goes the other way: it parses the edits, writes only on a change, then shows the
 * stored values again. Messages, file picking and sending to the mouse go through the host's
 * callbacks; SetHost may replace them one by one, and the defaults show a message box and pick no
 * file.
 */
#include "pages/shoot_control.h"

#include "pages/shoot_recoil_picture.h"
#include "platform/trace.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "platform/ui_notify.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSize>
#include <QStackedWidget>

#include <algorithm>

namespace orvid {

namespace {

constexpr const char* kLeftText = "mouse_move_to_left_text";
constexpr const char* kRightText = "mouse_move_to_right_text";
constexpr const char* kUpText = "mouse_move_to_up_text";
constexpr const char* kDownText = "mouse_move_to_down_text";

// The decimal number at the start of a text (a leading minus taken, spaces before it skipped); 0
// when there is none. Far too large numbers stop growing, so that they are bounded, never wrapped.
int LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const bool negative = i < text.size() && text[i] == QLatin1Char('-');
    if (negative)
        ++i;
    long long n = 0;
    // Digits are capped at 2^40 while reading, and the result is clamped to ±2^30: "  -12ab" gives
    // -12, "99999999999999" gives 1073741824, and "abc" or "-" gives 0.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        n = std::min<long long>(n * 10 + (text[i].unicode() - '0'), 1LL << 40);
    return static_cast<int>(std::clamp<long long>(negative ? -n : n, -(1LL << 30), 1LL << 30));
}

const QSize kPictureSize(170, 150);

QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

} // namespace

CShootControlUI::CShootControlUI(QWidget* parent) : QWidget(parent)
{
    host_.message = [this](const QString& key, bool withCancel) {
        // Only the message box's answer 1 counts as yes; any other result is no.
        return ShowMessageBox(window(), QString(), key, 96, withCancel) == 1;
    };
    // The default picker returns no file, so importing or exporting without a path does nothing
    // until a host supplies a picker.
    host_.pickFile = [](bool) { return QString(); };
}

void CShootControlUI::SetHost(ShootPageHost host)
{
    // Empty callbacks are skipped, so a partial host keeps the current ones for the rest;
    // sendToMouse has no default.
    if (host.message)
        host_.message = std::move(host.message);
    if (host.pickFile)
        host_.pickFile = std::move(host.pickFile);
    if (host.sendToMouse)
        host_.sendToMouse = std::move(host.sendToMouse);
}

QWidget* CShootControlUI::Find(const QString& name) const
{
    // The widget itself can be one of the named controls.
    if (objectName() == name)
        return const_cast<CShootControlUI*>(this);
    return findChild<QWidget*>(name);
}

QAbstractButton* CShootControlUI::Button(const QString& name) const
{
    return qobject_cast<QAbstractButton*>(Find(name));
}

void CShootControlUI::Check(QAbstractButton* button, bool checked)
{
    if (button == nullptr)
        return;
    // A selection the page makes is no user choice: it notifies nobody.
    NotifyBridge::SetMuted(button, true);
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false); // an exclusive option could not be unselected
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
    NotifyBridge::SetMuted(button, false);
}

void CShootControlUI::SetShootFolders(const QString& userFolder, const QString& defaultFolder)
{
    store_.SetFolders(userFolder, defaultFolder);
}

void CShootControlUI::InitShootPage()
{
    pictures_ = qobject_cast<QStackedWidget*>(Find(QStringLiteral("shoot_image_display_switch")));
    index_ = qobject_cast<QLabel*>(Find(QStringLiteral("bullet_select_index")));
    xCheck_ = Button(QStringLiteral("bullet_x_check"));
    yCheck_ = Button(QStringLiteral("bullet_y_check"));
    xEdit_ = qobject_cast<QLineEdit*>(Find(QStringLiteral("bullet_x_eidt")));
    yEdit_ = qobject_cast<QLineEdit*>(Find(QStringLiteral("bullet_y_eidt")));
    pauseEdit_ = qobject_cast<QLineEdit*>(Find(QStringLiteral("bullet_delay_eidt")));
    // Marked bound even when some controls are missing; each later use checks its own pointer.
    bound_ = true;
    for (int g = 0; g < kGunCount; ++g)
        store_.Load(g); // seeds a missing gun, keeps an unusable one as ".bak"
}

void CShootControlUI::SelectGun(int gun)
{
    // Out-of-range guns are clamped: -1 selects gun 0, and a large number selects kGunCount - 1.
    // The picture page switches only if it exists.
    gun_ = std::clamp(gun, 0, kGunCount - 1);
    for (int g = 0; g < kGunCount; ++g)
        Check(Button(QStringLiteral("shoot_gun_op_%1").arg(g)), g == gun_);
    if (pictures_ && gun_ < pictures_->count())
        pictures_->setCurrentIndex(gun_);
}

void CShootControlUI::SelectBullet(int bullet)
{
    // Clamping keeps PreviousBullet on bullet 0 and NextBullet on the last bullet in place; the
    // index label counts from 1.
    bullet_ = std::clamp(bullet, 0, kBulletCount - 1);
    for (int b = 0; b < kBulletCount; ++b)
        Check(Button(QStringLiteral("bullet_op_%1").arg(b)), b == bullet_);
    if (index_)
        index_->setText(QString::number(bullet_ + 1));
    ShowBullet();
}

void CShootControlUI::PreviousBullet()
{
    SelectBullet(bullet_ - 1);
}

void CShootControlUI::NextBullet()
{
    SelectBullet(bullet_ + 1);
}

void CShootControlUI::ShowBullet()
{
    if (!bound_)
        return;
    // With a negative bullet, the edits are emptied and the boxes and picture are left as they
    // are.
    if (bullet_ < 0) {
        for (QLineEdit* edit : {xEdit_, yEdit_, pauseEdit_})
            if (edit)
                edit->clear();
        return;
    }
    // A bullet never saved shows zeros, both directions unselected.
    const GunEvents events = store_.Load(gun_);
    const Bullet b = BulletAt(events, bullet_).value_or(Bullet{});
    if (auto* picture = qobject_cast<QLabel*>(Find(QStringLiteral("shoot_picture_%1").arg(gun_))))
        picture->setPixmap(RecoilPicture(events, bullet_, kPictureSize));
    // The boxes are set before their captions are refreshed, because the captions follow the
    // checked state.
    Check(xCheck_, b.left);
    Check(yCheck_, b.up);
    ShowXDirection();
    ShowYDirection();
    if (xEdit_)
        xEdit_->setText(QString::number(b.x));
    if (yEdit_)
        yEdit_->setText(QString::number(b.y));
    if (pauseEdit_)
        pauseEdit_->setText(QString::number(b.pause));
}

void CShootControlUI::SaveBullet()
{
    if (!bound_ || bullet_ < 0)
        return;
    Bullet b;
    // A missing edit counts as 0, and a missing box as unchecked.
    b.x = xEdit_ ? LeadingNumber(xEdit_->text()) : 0;
    b.y = yEdit_ ? LeadingNumber(yEdit_->text()) : 0;
    b.pause = pauseEdit_ ? LeadingNumber(pauseEdit_->text()) : 0;
    b.left = xCheck_ && xCheck_->isChecked();
    b.up = yCheck_ && yCheck_->isChecked();
    // Leaving a field without a change writes nothing.
    if (BulletAt(store_.Load(gun_), bullet_) == Bounded(b)) {
        // An unchanged bullet is still shown again, which replaces a typed "007" with the stored
        // "7".
        ShowBullet();
        return;
    }
    const GunFileResult r = store_.SaveBullet(gun_, bullet_, b);
    // A failed save is traced and reported, and the edits then show whatever the store still
    // holds.
    if (!r.ok) {
        platform::trace(QStringLiteral("gun file not saved: ") + store_.UserPath(gun_));
        ShowSaveFailed(window(), store_.UserPath(gun_));
    }
    ShowBullet(); // the edits show what was stored
}

void CShootControlUI::ShowXDirection()
{
    // A checked x box reads as left and an unchecked one as right; a checked y box reads as up.
    if (xCheck_)
        CResourceManager::SetControlText(xCheck_, Key(xCheck_->isChecked() ? kLeftText : kRightText));
}

void CShootControlUI::ShowYDirection()
{
    if (yCheck_)
        CResourceManager::SetControlText(yCheck_, Key(yCheck_->isChecked() ? kUpText : kDownText));
}

void CShootControlUI::Tell(const GunFileResult& result)
{
    // A result without a message key shows nothing.
    if (!result.messageKey.isEmpty())
        host_.message(result.messageKey, false);
}

void CShootControlUI::ResetGun(int gun)
{
    // Reset asks first and does nothing on cancel; afterwards the same bullet is shown again from
    // the reset data.
    if (!host_.message(QStringLiteral("shoot_message_reset_ask"), true))
        return;
    Tell(store_.Reset(gun));
    SelectBullet(bullet_);
}

void CShootControlUI::ImportGun(const QString& path)
{
    const QString source = path.isEmpty() ? host_.pickFile(false) : path;
    if (source.isEmpty())
        return;
    const GunFileResult r = store_.Import(gun_, source);
    // A successful import shows the generic imported message in place of the store's key; a
    // failure shows the store's own key, if it has one.
    Tell(r.ok ? GunFileResult{true, QStringLiteral("shoot_message_imported")} : r);
    // SelectBullet reads the imported gun back into the edits.
    SelectBullet(bullet_);
}

void CShootControlUI::ExportGun(const QString& path)
{
    const QString target = path.isEmpty() ? host_.pickFile(true) : path;
    if (target.isEmpty())
        return;
    const GunFileResult r = store_.Export(gun_, target);
    Tell(r.ok ? GunFileResult{true, QStringLiteral("shoot_message_exported")} : r);
}

void CShootControlUI::SendToMouse()
{
    // Without a sender, the failure message is shown at once.
    if (!host_.sendToMouse) {
        host_.message(QStringLiteral("shoot_message_send_failed"), false);
        return;
    }
    // The outcome may arrive later; the QPointer makes the callback do nothing if the page has
    // been destroyed by then.
    QPointer<CShootControlUI> self(this);
    host_.sendToMouse([self](ShootSendOutcome outcome) {
        if (!self)
            return;
        switch (outcome) {
        case ShootSendOutcome::Written:
            self->host_.message(QStringLiteral("shoot_message_sent"), false);
            break;
        case ShootSendOutcome::TooLarge:
            self->host_.message(QStringLiteral("shoot_message_too_large_for_mouse"), false);
            break;
        case ShootSendOutcome::Failed:
            self->host_.message(QStringLiteral("shoot_message_send_failed"), false);
            break;
        }
    });
}

} // namespace orvid
