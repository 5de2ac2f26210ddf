// One row of the settings window's update list: a check box with the item's label, the version in
// use, the new version (hidden while empty), the state text, a progress part and a done mark. Its
// parts come from the layout "XML/CustomControlXML/device_Update_list_item.ui".
#pragma once

#include <QWidget>

#include <cstdint>

class QAbstractButton;
class QLabel;

namespace orvid {

class IDialogBuilderCallback;

class CUpdateInfoListItemUI : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit CUpdateInfoListItemUI(QWidget* parent = nullptr, IDialogBuilderCallback* callback = nullptr);

    // `label`: the type code ("KB"); the check box shows the language text of "update_item_" + it.
    void SetLabel(const QString& label);
    void SetCurrentVersion(const QString& version);
    void SetNewVersion(const QString& version);
    QString GetNewVersion() const;
    // Shows the state's text key, progress part, done mark, check box state and colours.
    // Setting the state it has changes nothing.
    void SetState(std::uint32_t state);
    std::uint32_t GetState() const { return state_; }
    bool IsTicked() const;
    void SetTicked(bool ticked);
    void EnableCheck(bool enable);
    // Percentage shown in "update_progress_value" ("42%").
    void SetProgress(int percent);

    QAbstractButton* CheckBox() const { return check_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ShowState();
    QWidget* Part(const char* name) const;

    std::uint32_t state_ = 0xFFFFFFFF; // none shown yet
    int progress_ = 0;
    bool hot_ = false;
    QAbstractButton* check_ = nullptr;
};

} // namespace orvid
