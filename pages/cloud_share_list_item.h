// CCloudShareListItemUI: a list item that highlights while the pointer is over it.
#pragma once

#include <QColor>
#include <QFrame>

namespace orvid {

class CCloudShareListItemUI : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ IsSelected WRITE SetSelected)
    Q_PROPERTY(bool menu MEMBER m_menu)
    Q_PROPERTY(QColor hotbordercolor MEMBER m_hotBorder)

public:
    static constexpr const char* kClassName = "CloudShareListItemUI";

    explicit CCloudShareListItemUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    void Activate();
    bool IsHot() const { return m_hot; }
    bool IsSelected() const { return m_selected; }
    // Stores the value and repaints even when it has not changed.
    void SetSelected(bool selected);

signals:
    // Emitted by SendNotify with "itemactivate" (0, 0) or "menu" (x, y in item coordinates),
    // before the same notification reaches the window's bridge.
    void notify(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hot = false;
    bool m_selected = false;
    bool m_menu = false;
    QColor m_hotBorder{0x3E, 0xA6, 0xFF};
};

} // namespace orvid
