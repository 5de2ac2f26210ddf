// CComboEditContainerElementUI: a list item with two texts ("text1", "text2") and a delay edit
// ("delay_edit").
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;

namespace orvid {

class CComboEditContainerElementUI : public QFrame
{
    Q_OBJECT
    // The item images of other list items are not used by this one.
    Q_PROPERTY(QString normalimage READ ignored WRITE ignore)
    Q_PROPERTY(QString hotimage READ ignored WRITE ignore)
    Q_PROPERTY(QString selectedimage READ ignored WRITE ignore)

public:
    static constexpr const char* kClassName = "ComboEditContainerElement";

    explicit CComboEditContainerElementUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    QLabel* Text1() const { return m_text1; }
    QLabel* Text2() const { return m_text2; }
    QLineEdit* DelayEdit() const { return m_delay; }

    void Activate();
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected);
    bool IsHot() const { return m_hot; }
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    QString ignored() const { return {}; }
    void ignore(const QString&) {}

signals:
    void notify(const QString& type, qint64 wParam, qint64 lParam);

public slots:
    // A "selectchanged" from one of its own controls marks the item changed.
    void OnSelectChanged() { m_changed = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QLabel* m_text1;
    QLabel* m_text2;
    QLineEdit* m_delay;
    bool m_selected = false;
    bool m_hot = false;
    bool m_changed = false;
};

} // namespace orvid
