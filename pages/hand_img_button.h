// CHandImgButtonUI: a button with an overlay image that reports the pointer entering and leaving.
#pragma once

#include <QPushButton>
#include <QString>

namespace orvid {

// Push button whose handimage property is an image string drawn over the whole button; the two
// delete images are only kept for property reads and writes.
class CHandImgButtonUI : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString handimage READ handImage WRITE setHandImage)
    Q_PROPERTY(QString deletenormalimage READ deleteNormalImage WRITE setDeleteNormalImage)
    Q_PROPERTY(QString deletehotimage READ deleteHotImage WRITE setDeleteHotImage)

public:
    // The constructor stores this text in the "uiclass" property, and GetClass returns the same
    // text.
    static constexpr const char* kClassName = "HandImgButton";

    explicit CHandImgButtonUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    // Reads m_hot, the flag handed to NotifyHover each time the pointer enters or leaves.
    bool IsHot() const { return m_hot; }

    QString handImage() const { return m_handImage; }
    // Unlike the delete-image setters, this one schedules a repaint.
    void setHandImage(const QString& v);
    // Stored for the layouts; not drawn.
    QString deleteNormalImage() const { return m_deleteNormal; }
    void setDeleteNormalImage(const QString& v) { m_deleteNormal = v; }
    QString deleteHotImage() const { return m_deleteHot; }
    void setDeleteHotImage(const QString& v) { m_deleteHot = v; }

signals:
    void notify(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_handImage;
    QString m_deleteNormal;
    QString m_deleteHot;
    bool m_hot = false;
};

} // namespace orvid
