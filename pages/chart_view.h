// CChartViewUI: a pie or bar chart of its items.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace orvid {

// Exposes the chart's settings as Qt properties so a layout can set them by name; the MEMBER
// properties write their fields directly and do not call update().
class CChartViewUI : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString view READ viewName WRITE setViewName)
    Q_PROPERTY(QString shadowimage MEMBER m_shadowImage)
    Q_PROPERTY(int shadowimageheight MEMBER m_shadowImageHeight)
    Q_PROPERTY(QString pillarimage MEMBER m_pillarImage)
    Q_PROPERTY(int pillarimagewidth MEMBER m_pillarImageWidth)
    Q_PROPERTY(QString showhtml READ showHtmlText WRITE setShowHtmlText)
    Q_PROPERTY(QString showtext READ showTextText WRITE setShowTextText)
    Q_PROPERTY(int font MEMBER m_fontIndex)

public:
    // The class name the control reports is the plain control's.
    static constexpr const char* kClassName = "Control";

    struct Item
    {
        QString name;
        double value = 0;
    };

    explicit CChartViewUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    int View() const { return m_view; } // 0 pie, 1 bars
    bool ShowHtml() const { return m_showHtml; }
    bool ShowText() const { return m_showText; }
    int FontIndex() const { return m_fontIndex; }

    void AddItem(const QString& name, double value);
    const std::vector<Item>& Items() const { return m_items; }

    // Every m_view other than 0 reads back as "histpgram", so reading the property only tells pie
    // from not-pie.
    QString viewName() const { return m_view == 0 ? QStringLiteral("pie") : QStringLiteral("histpgram"); }
    void setViewName(const QString& v);
    QString showHtmlText() const { return m_showHtml ? QStringLiteral("true") : QStringLiteral("false"); }
    // Only the exact lowercase "true" sets the flag; "True", "1" or any other text clears it,
    // because QString == compares case-sensitively. The showtext setter works the same way.
    void setShowHtmlText(const QString& v) { m_showHtml = v == QLatin1String("true"); }
    QString showTextText() const { return m_showText ? QStringLiteral("true") : QStringLiteral("false"); }
    void setShowTextText(const QString& v) { m_showText = v == QLatin1String("true"); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_view = 0;
    QString m_shadowImage;
    int m_shadowImageHeight = 0;
    QString m_pillarImage;
    int m_pillarImageWidth = 0;
    bool m_showHtml = false;
    bool m_showText = false;
    // Starts at -1 and changes only through the "font" property; FontIndex reads it back
    // unchanged.
    int m_fontIndex = -1;
    std::vector<Item> m_items;
};

} // namespace orvid
