// CKeyPictureLayer: draws the key and light buttons of a device picture in one paint. It lies over
// the buttons where the device body under them is solid, is opaque there and lets the pointer
// through to the buttons, which keep their input, state and names but no longer paint themselves.
// A frame that changes every light then repaints one widget (where the lights changed) instead of
// one widget per key. Since the buttons are covered, they send the changes of their look (light,
// pressed, checked, marks, legend) to the layer.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <vector>

namespace orvid {

class CDeviceKeyButtonUI;
class CSelectPanelUI;

class CKeyPictureLayer : public QWidget
{
    Q_OBJECT

public:
    explicit CKeyPictureLayer(CSelectPanelUI* panel);

    // The buttons drawn, in the panel's stacking order (a glow that its key draws is left out), and
    // the layer's place in the panel. Shows the layer over them; an empty list hides it.
    void Cover(const QRect& area, std::vector<CDeviceKeyButtonUI*> buttons);
    // Repaints where a drawn button lies (its light changed). The places of one round of changes
    // are repainted together.
    void UpdateButton(const CDeviceKeyButtonUI* button);
    // The round of changes being gathered (from 1; the next begins when they are repainted): a
    // button whose place went into this round need not give it again.
    quint64 Round() const { return m_round; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updatePending();

    CSelectPanelUI* m_panel;
    std::vector<QRect> m_pending; // places to repaint, in the layer
    quint64 m_round = 1;
    // The last round of many places as they came, sorted with each once, and the region they make.
    std::vector<QRect> m_lastRound;
    std::vector<QRect> m_lastPlaces;
    QRegion m_lastRegion;
    std::vector<CDeviceKeyButtonUI*> m_buttons; // each cleared when it goes
    // The picture kept between paints: the body with every button as last drawn. A paint brings
    // the buttons that changed up to date in it and copies the repainted part to the screen.
    QImage m_frame;
    quint64 m_frameGeneration = 0; // a new frame is drawn afresh
    std::vector<bool> m_drawn;     // per button: the frame shows it
    bool m_overlapping = false;    // some buttons overlap (one drawn again covers another)
    // A paint's buttons drawn again, keys composed straight into what it paints on and their
    // places there (kept to spare their memory).
    std::vector<QRect> m_redrawn;
    std::vector<const CDeviceKeyButtonUI*> m_lit;
    std::vector<QRect> m_litPlaces;
    // The places of the keys composed straight into what the last paint painted on, where it
    // painted, and the rest of that, copied from the kept picture.
    std::vector<QRect> m_composed;
    QRegion m_composedClip;
    QRegion m_copied;
};

} // namespace orvid
