/*
 * Loads the skin's Qt Designer layouts for widget tests and saves screenshots of them.
 * TestLayoutLoader resolves each element's class in a fixed order: an element listed in
 * kBuiltFromFile loads from its own layout file, then the custom control factory is tried, then a
 * Placeholder stands in for any class not starting with "Q", and only Q classes fall back to the
 * stock QUiLoader. LoadLayout first calls EnsureApplication, which creates the one QApplication,
 * points images and language texts at the skin folder and registers its teardown; it then binds
 * the texts and applies style.qss.
 */
#include "tests/controls/test_loader.h"

#include "pages/custom_controls.h"
#include "pages/image_string.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <cstdlib>
#include <gtest/gtest.h>

namespace orvid::test {

namespace {

// A feature page or device object not built in this test: a framed box that names itself.
class Placeholder : public QWidget
{
public:
    Placeholder(const QString& cls, QWidget* parent) : QWidget(parent), m_cls(cls)
    {
        setProperty("uiclass", cls);
        setMinimumHeight(24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_cls.endsWith(QLatin1String("UI")))
            return;
        QPainter p(this);
        p.setPen(QPen(QColor(0x33, 0x37, 0x40), 1, Qt::DashLine));
        p.drawRoundedRect(rect().adjusted(1, 1, -2, -2), 6, 6);
        p.setPen(QColor(0x5c, 0x63, 0x70));
        // The object name is set by createWidget after construction, so the drawn text is the
        // element's name from the layout.
        p.drawText(rect(), Qt::AlignCenter, objectName());
    }

private:
    QString m_cls;
};

// Pairs an element class with a layout path relative to SkinFolder().
struct BuiltFromFile
{
    const char* element;
    const char* layout;
};

// Elements the program builds from a layout file of their own.
const BuiltFromFile kBuiltFromFile[] = {
    {"DeviceProfileUI", "XML/CustomControlXML/DeviceProfile.ui"},
    {"LightSetControlUI", "XML/CustomControlXML/LightControl.ui"},
    {"Voice6533SetControlUI", "XML/CustomControlXML/Voice6533Control.ui"},
    {"MagicSetControlUI", "XML/CustomControlXML/MagicControl.ui"},
    {"KeySetControlUI", "XML/CustomControlXML/KeySetControl.ui"},
    {"MacroSetControlUI", "XML/CustomControlXML/MacroControl.ui"},
    {"ShootKeySetControlUI", "XML/CustomControlXML/ShootControl.ui"},
    {"VirtualSetControlUI", "XML/CustomControlXML/VirtualSet.ui"},
};

} // namespace

QWidget* TestLayoutLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    for (const BuiltFromFile& b : kBuiltFromFile) {
        // Class names match case-insensitively, so "devicesetcontrolui" would also find its entry.
        if (className.compare(QLatin1String(b.element), Qt::CaseInsensitive) != 0)
            continue;
        QFile f(QDir(SkinFolder()).filePath(QLatin1String(b.layout)));
        if (f.open(QIODevice::ReadOnly)) {
            // A fresh TestLayoutLoader loads the nested file, so elements inside it resolve
            // through this same lookup.
            TestLayoutLoader inner;
            if (QWidget* root = inner.load(&f, parent))
                return root;
        }
        // A missing file or a failed load drops to the factory and placeholder path below rather
        // than returning null.
        break;
    }
    QWidget* w = CreateCustomControl(className, parent);
    if (!w && !className.startsWith(QLatin1Char('Q')))
        w = new Placeholder(className, parent);
    // Only names starting with "Q" that the factory does not know reach the stock loader, which
    // sets the object name itself.
    if (!w)
        return QUiLoader::createWidget(className, parent, name);
    w->setObjectName(name);
    return w;
}

QString SkinFolder()
{
    const char* src = std::getenv("ORVID_SOURCE_DIR");
    // With ORVID_SOURCE_DIR=/src this gives "/src/skin"; unset, it gives "./skin" relative to the
    // working directory.
    return QDir(QString::fromLocal8Bit(src ? src : ".")).filePath(QStringLiteral("skin"));
}

namespace {

// Owns the application object of the test program and ends it after the last test.
class ApplicationEnvironment : public ::testing::Environment
{
public:
    // Runs once after all tests, deleting the QApplication that EnsureApplication created.
    void TearDown() override { delete QApplication::instance(); }
};

} // namespace

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // These stay static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "controls_test";
    static char* argv[] = {name, nullptr};
    // The application is not kept in a variable; ApplicationEnvironment deletes it at the end.
    new QApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
    SetImageFolder(SkinFolder());
    // The layouts' texts are language keys; the pages are shown in English.
    CResourceManager::GetInstance().LoadLanguage(QDir(SkinFolder()).filePath(QStringLiteral("lan_en.xml")));
}

QWidget* LoadLayout(const QString& file, QWidget* parent)
{
    EnsureApplication();
    QFile f(QDir(SkinFolder()).filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    TestLayoutLoader loader;
    QWidget* w = loader.load(&f, parent);
    if (!w)
        return nullptr;
    // Texts are bound after loading, because the layouts hold language keys rather than display
    // text.
    CResourceManager::GetInstance().BindTexts(w);
    QFile qss(QDir(SkinFolder()).filePath(QStringLiteral("style.qss")));
    if (qss.open(QIODevice::ReadOnly))
        w->setStyleSheet(QString::fromUtf8(qss.readAll()));
    // Without this attribute a plain QWidget root would not paint a background set by the style
    // sheet.
    w->setAttribute(Qt::WA_StyledBackground);
    return w;
}

QString SaveScreenshot(QWidget* widget, const QString& name)
{
    const char* bin = std::getenv("ORVID_BINARY_DIR");
    QDir dir(QString::fromLocal8Bit(bin ? bin : "."));
    dir.mkpath(QStringLiteral("screenshots/controls"));
    const QString path = dir.filePath(QStringLiteral("screenshots/controls/%1.png").arg(name));
    QPixmap pixmap(widget->size());
    // The dark fill shows through wherever the widget leaves pixels transparent.
    pixmap.fill(QColor(0x12, 0x14, 0x18));
    widget->render(&pixmap);
    // The result of save is not checked; the path is returned either way.
    pixmap.save(path);
    return path;
}

} // namespace orvid::test
