/*
 * Builds widget trees from Qt Designer files through a QUiLoader subclass. It asks, in turn, the
 * registered factories, the window's callback, the built-in palette control and finally Qt.
 * LoadResource reads an index that maps layout ids to paths, ResolvePath maps an id or a path onto
 * the resource folder, and Create reads the file, builds it and binds its texts. The resource
 * folder, the index and the last error live in function-local statics shared by every builder
 * call.
 */
#include "platform/ui_builder.h"

#include "platform/file_read.h"
#include "platform/ui_colour_palette.h"
#include "platform/ui_language.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUiLoader>
#include <QXmlStreamReader>

namespace orvid {
namespace {
QString& ResourcePath()
{
    static QString path;
    return path;
}

QHash<QString, QString>& LayoutIndex()
{
    static QHash<QString, QString> index;
    return index;
}

QString& LastErrorText()
{
    static QString text;
    return text;
}

// The UI library's own controls that Qt has no class for.
QWidget* CreateStandardControl(const QString& className, QWidget* parent)
{
    if (className.compare(QLatin1String(CColorPaletteUI::kClassName), Qt::CaseInsensitive) == 0)
        return new CColorPaletteUI(parent);
    return nullptr;
}

class OrvidUiLoader : public QUiLoader
{
public:
    explicit OrvidUiLoader(IDialogBuilderCallback* callback) : callback_(callback)
    {
        // The layouts use no Designer plugin; loading them (one pulls in Qt Quick) only costs time.
        clearPluginPaths();
    }

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        QWidget* w = CControlFactory::GetInstance().CreateControl(className, parent);
        if (!w && callback_)
            w = callback_->CreateControl(className, parent);
        if (!w)
            w = CreateStandardControl(className, parent);
        if (!w)
            return QUiLoader::createWidget(className, parent, name);
        // A factory may ignore the parent it is given, but the loader needs the new widget under
        // `parent`.
        if (parent && w->parentWidget() != parent)
            w->setParent(parent);
        w->setObjectName(name);
        return w;
    }

private:
    IDialogBuilderCallback* callback_;
};
} // namespace

CControlFactory& CControlFactory::GetInstance()
{
    static CControlFactory factory;
    return factory;
}

void CControlFactory::RegistControl(const QString& className, Factory factory)
{
    // Lower-casing the key makes lookups case-blind; registering a name again replaces its
    // factory.
    factories_[className.toLower()] = std::move(factory);
}

QWidget* CControlFactory::CreateControl(const QString& className, QWidget* parent) const
{
    auto it = factories_.find(className.toLower());
    return it == factories_.end() ? nullptr : it->second(parent);
}

bool CControlFactory::IsRegistered(const QString& className) const
{
    return factories_.count(className.toLower()) != 0;
}

void CDialogBuilder::SetResourcePath(const QString& path)
{
    ResourcePath() = path;
}

QString CDialogBuilder::GetResourcePath()
{
    return ResourcePath();
}

bool CDialogBuilder::LoadResource(const QString& indexFile)
{
    QByteArray bytes;
    if (!platform::ReadDataFile(ResolvePath(indexFile), &bytes))
        return false;
    QHash<QString, QString> index;
    QXmlStreamReader xml(bytes);
    // The root element must be Res. Only its layout children add entries, and skipCurrentElement
    // passes over each child's content.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Res"))
        return false;
    while (xml.readNextStartElement()) {
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("layout"))
            index.insert(a.value(QLatin1String("id")).toString(), a.value(QLatin1String("path")).toString());
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        return false;
    // The index is replaced only after a clean parse, so a failed load keeps the previous one.
    LayoutIndex() = std::move(index);
    return true;
}

void CDialogBuilder::ReleaseResource()
{
    LayoutIndex().clear();
}

QString CDialogBuilder::ResolvePath(const QString& layout)
{
    // An id missing from the index is taken as a path. Example: "skin\main.ui" with resource
    // folder "/opt/ui" resolves to "/opt/ui/skin/main.ui".
    QString rel = LayoutIndex().value(layout, layout);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(rel).isAbsolute() || ResourcePath().isEmpty())
        return rel;
    return QDir(ResourcePath()).filePath(rel);
}

QWidget* CDialogBuilder::Create(const QString& layout, IDialogBuilderCallback* callback, QWidget* parent)
{
    const QString path = ResolvePath(layout);
    QByteArray bytes;
    if (!platform::ReadDataFile(path, &bytes)) {
        LastErrorText() = QStringLiteral("cannot open layout %1").arg(path);
        return nullptr;
    }
    // The loader reads from the bytes in memory. Its working directory is the layout's folder, so
    // files the layout names relative to itself resolve there.
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    OrvidUiLoader loader(callback);
    loader.setWorkingDirectory(QFileInfo(path).absoluteDir());
    QWidget* root = loader.load(&file, parent);
    if (!root) {
        LastErrorText() = QStringLiteral("%1: %2").arg(path, loader.errorString());
        return nullptr;
    }
    // The layout's texts are language keys: shown in the language in use, and again after a reload.
    CResourceManager::GetInstance().BindTexts(root);
    return root;
}

QString CDialogBuilder::LastError()
{
    return LastErrorText();
}

} // namespace orvid
