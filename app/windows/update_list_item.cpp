/*
 * Builds one row of the update list from its layout file and keeps the row's shown parts in step
 * with an item state, a progress value and a hover mark. Each part is looked up by object name on
 * every use, so a part the layout lacks is skipped. SetState stores the state and ShowState
 * applies the look from LookOfUpdateState: the text key, which parts are visible, whether the
 * check box is enabled, and its colours. A progress value set earlier is kept and shown once a
 * progress state arrives. Right-clicks and double-clicks are passed on as notifications through
 * the widget's NotifyBridge, when it has one.
 */
#include "app/windows/update_list_item.h"

#include "app/windows/update_items.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"
#include "platform/ui_notify.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orvid {
namespace {
QString ColourName(QRgb argb)
{
    // HexArgb gives "#AARRGGBB", so the alpha of each look colour also reaches the style sheet.
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}
} // namespace

CUpdateInfoListItemUI::CUpdateInfoListItemUI(QWidget* parent, IDialogBuilderCallback* callback) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdateInfoListItemUI"));
    setAttribute(Qt::WA_Hover);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* body =
            CDialogBuilder::Create(QStringLiteral("XML/CustomControlXML/device_Update_list_item.ui"), callback, this))
        layout->addWidget(body);
    setFixedHeight(kHeight);
    check_ = qobject_cast<QAbstractButton*>(Part("check_name_select"));
    // An empty version hides both the new-version label and the arrow until a real version is set.
    SetNewVersion(QString());
    // state_ starts at 0xFFFFFFFF, so this call differs from the stored state and ShowState really
    // runs.
    SetState(kUpdateStateDone);
}

QWidget* CUpdateInfoListItemUI::Part(const char* name) const
{
    // findChild searches all descendants, not only direct children, and gives null when no part
    // has that name.
    return findChild<QWidget*>(QString::fromLatin1(name));
}

void CUpdateInfoListItemUI::SetLabel(const QString& label)
{
    if (!check_)
        return;
    // The label names the item in the language in use: "update_item_KB" for "KB".
    CResourceManager::SetControlText(check_, QStringLiteral("update_item_") + label);
    CResourceManager::SetControlAccessibleName(check_, QStringLiteral("update_item_") + label);
}

void CUpdateInfoListItemUI::SetCurrentVersion(const QString& version)
{
    if (auto* label = qobject_cast<QLabel*>(Part("OldRev")))
        label->setText(version);
}

void CUpdateInfoListItemUI::SetNewVersion(const QString& version)
{
    if (auto* label = qobject_cast<QLabel*>(Part("updateRev"))) {
        label->setText(version);
        label->setVisible(!version.isEmpty());
    }
    if (QWidget* arrow = Part("update_arrow"))
        arrow->setVisible(!version.isEmpty());
}

QString CUpdateInfoListItemUI::GetNewVersion() const
{
    auto* label = qobject_cast<QLabel*>(Part("updateRev"));
    return label ? label->text() : QString();
}

void CUpdateInfoListItemUI::SetState(std::uint32_t state)
{
    // Because of this early return, a check box changed through EnableCheck keeps that setting
    // until the state actually changes.
    if (state == state_)
        return;
    state_ = state;
    ShowState();
}

void CUpdateInfoListItemUI::ShowState()
{
    const UpdateStateLook& look = LookOfUpdateState(state_);
    if (QWidget* text = Part("update_status_text"))
        CResourceManager::SetControlText(text, QString::fromLatin1(look.textKey));
    if (QWidget* ing = Part("update_status_ing"))
        ing->setVisible(look.progress);
    if (QWidget* value = Part("update_progress_value")) {
        value->setVisible(look.progress);
        // progress_ outlives state changes: SetProgress(42) in state 7, followed by a progress
        // state, shows "42%".
        if (look.progress)
            SetProgress(progress_);
    }
    if (QWidget* ok = Part("update_status_ok"))
        ok->setVisible(look.done);
    if (check_) {
        check_->setEnabled(look.checkEnabled);
        check_->setStyleSheet(QStringLiteral("QCheckBox { color: %1; } QCheckBox:disabled { color: %2; }")
                                  .arg(ColourName(look.textColour), ColourName(look.disabledColour)));
    }
}

bool CUpdateInfoListItemUI::IsTicked() const
{
    return check_ && check_->isChecked();
}

void CUpdateInfoListItemUI::SetTicked(bool ticked)
{
    if (!check_)
        return;
    NotifyBridge::SetMuted(check_, true);
    check_->setChecked(ticked);
    NotifyBridge::SetMuted(check_, false);
}

void CUpdateInfoListItemUI::EnableCheck(bool enable)
{
    if (check_)
        check_->setEnabled(enable);
}

void CUpdateInfoListItemUI::SetProgress(int percent)
{
    progress_ = percent;
    if (auto* bar = qobject_cast<QProgressBar*>(Part("update_status_ing")))
        bar->setValue(std::clamp(percent, 0, 100));
    if (auto* value = qobject_cast<QLabel*>(Part("update_progress_value")))
        value->setText(QStringLiteral("%1%2").arg(percent).arg(QLatin1Char('%')));
}

void CUpdateInfoListItemUI::enterEvent(QEnterEvent* event)
{
    hot_ = true;
    // update() schedules a repaint, so the hover frame appears.
    update();
    QWidget::enterEvent(event);
}

void CUpdateInfoListItemUI::leaveEvent(QEvent* event)
{
    hot_ = false;
    update();
    QWidget::leaveEvent(event);
}

void CUpdateInfoListItemUI::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The hover frame is drawn only on an unticked row.
    if (!hot_ || IsTicked())
        return;
    QPainter painter(this);
    painter.setPen(QColor(0x00, 0x99, 0xFF));
    // The rectangle is shrunk by one pixel so the right and bottom edges of the one-pixel pen fall
    // inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CUpdateInfoListItemUI::contextMenuEvent(QContextMenuEvent*)
{
    // Without a bridge the event is dropped.
    if (NotifyBridge* bridge = NotifyBridge::ForWidget(this))
        bridge->SendNotify(this, QString::fromLatin1(notify::kMenu));
}

void CUpdateInfoListItemUI::mouseDoubleClickEvent(QMouseEvent*)
{
    if (NotifyBridge* bridge = NotifyBridge::ForWidget(this))
        bridge->SendNotify(this, QString::fromLatin1(notify::kItemActivate));
}

} // namespace orvid
