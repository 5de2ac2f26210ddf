// CAudioRecordUI: a bar view of 500 spectrum values, one pixel wide bars two pixels apart.
#pragma once

#include <QColor>
#include <QLabel>
#include <array>

namespace orvid {

// A label whose background and bar colours are Qt properties, so a style sheet can set them as
// qproperty-bkcolor and qproperty-barcolor.
class CAudioRecordUI : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor bkcolor READ bkColor WRITE setBkColor)
    Q_PROPERTY(QColor barcolor READ barColor WRITE setBarColor)

public:
    static constexpr const char* kClassName = "AudioRecord";
    // All bars need 1000 pixels of width; a narrower control draws only the first width / 2
    // values.
    static constexpr int kValueCount = 500;
    // The value that fills the whole height; larger values are clamped to it when painting.
    static constexpr int kFullScale = 8192;

    explicit CAudioRecordUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    const std::array<qint32, kValueCount>& Values() const { return m_values; }
    void SetValues(const std::array<qint32, kValueCount>& values);

    QColor bkColor() const { return m_bk; }
    void setBkColor(const QColor& c);
    QColor barColor() const { return m_bar; }
    void setBarColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<qint32, kValueCount> m_values{};
    QColor m_bk{0x1A, 0x1C, 0x21};
    QColor m_bar{0, 0, 0};
};

} // namespace orvid
