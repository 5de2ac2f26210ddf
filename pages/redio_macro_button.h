// CRedioMacroButtonUI: a button that keeps one more image attribute, "redioimage".
#pragma once

#include <QPushButton>
#include <QString>

namespace orvid {

// A push button that registers "RedioMacroButton" as its "uiclass" property and keeps one extra
// string property, redioimage, through a plain getter and setter; this class only stores the value
// and neither draws nor checks it.
class CRedioMacroButtonUI : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString redioimage READ redioImage WRITE setRedioImage)

public:
    static constexpr const char* kClassName = "RedioMacroButton";

    explicit CRedioMacroButtonUI(QWidget* parent = nullptr) : QPushButton(parent)
    {
        setProperty("uiclass", QString::fromLatin1(kClassName));
    }
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    QString redioImage() const { return m_redioImage; }
    void setRedioImage(const QString& v) { m_redioImage = v; }

private:
    QString m_redioImage;
};

} // namespace orvid
