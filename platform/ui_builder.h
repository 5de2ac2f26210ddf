// Run-time layouts: Qt Designer files of the skin folder, built into widget trees. Custom element
// names are resolved first by the registered control classes, then by the window's control-creation
// callback; any other name falls back to Qt's own classes. A control's name is its objectName.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <map>

namespace orvid {

// The window's control-creation callback: a new control for an element name, or none.
class IDialogBuilderCallback
{
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual QWidget* CreateControl(const QString& className, QWidget* parent) = 0;
};

// Process-wide table of registered control classes (element name -> factory).
class CControlFactory
{
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    static CControlFactory& GetInstance();

    void RegistControl(const QString& className, Factory factory);
    // A new control of a registered class, or none. Names are compared without regard to case.
    QWidget* CreateControl(const QString& className, QWidget* parent) const;
    bool IsRegistered(const QString& className) const;
    int Count() const { return static_cast<int>(factories_.size()); }
    void Clear() { factories_.clear(); }

private:
    std::map<QString, Factory> factories_; // keyed by lower-case name
};

// Builds the control tree of one layout file.
class CDialogBuilder
{
public:
    // Resource folder that relative layout paths are resolved against (the skin folder).
    static void SetResourcePath(const QString& path);
    static QString GetResourcePath();
    // Loads the resource index (e.g. "res.xml": <Res><layout id="XML_MAIN" path="main.ui"/></Res>),
    // so layouts can be named by id. Returns false when the file can't be read or parsed.
    static bool LoadResource(const QString& indexFile);
    static void ReleaseResource();
    // The full path of a layout id of the resource index, or of a path given relative to the
    // resource folder; '\' and '/' both separate folders.
    static QString ResolvePath(const QString& layout);

    // Builds the layout (path relative to the resource folder or absolute) under `parent`, its texts
    // and tooltips bound as language keys (CResourceManager::BindTexts).
    // Returns the root control, or none when the file is missing or not a layout.
    static QWidget* Create(const QString& layout, IDialogBuilderCallback* callback = nullptr,
                           QWidget* parent = nullptr);
    // The error text of the last failed Create.
    static QString LastError();
};

} // namespace orvid
