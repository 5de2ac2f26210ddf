// CWndUI: a place-holder that keeps a window given by its owner over itself, moved and sized to the
// control's rectangle and shown only while the control is visible.
#pragma once

#include <QPointer>
#include <QWidget>

namespace orvid {

class CWndUI : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "Wnd";

    explicit CWndUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    void Attach(QWidget* window);
    QWidget* Window() const { return m_window; }

    // Moves, sizes and shows or hides the kept window; run on every change of visibility or place.
    void SyncWindow();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace orvid
