/*
 * Builds the macro editor from its layout in a shared fixture. SetUp loads the English texts and
 * the editor. It gives the editor a host whose message callback notes each message key and answers
 * with answer_, and whose file picker returns pickedFile_. Tests call MakeFolder to write macros
 * through CMacroStore into the temporary folder and point the editor at it. Saved then reads back
 * what ended up on disk.
 */
#pragma once
// The macro editor built from its layout, on a macro folder in the test's temporary home, with
// the English texts and a message box that only notes which messages were shown.

#include "macros/macro_event.h"
#include "macros/macro_store.h"
#include "pages/macro_control.h"
#include "platform/ui_language.h"
#include "tests/controls/test_loader.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUiLoader>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace orvid::test {

// Builds the editor's layout with the editor itself at its root.
class EditorLoader : public QUiLoader
{
public:
    // Only CMacroControlUI is made here, with the object name the layout gives, so the layout's
    // root is the editor; every other class goes to QUiLoader.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className != QLatin1String("CMacroControlUI"))
            return QUiLoader::createWidget(className, parent, name);
        auto* editor = new CMacroControlUI(parent);
        editor->setObjectName(name);
        return editor;
    }
};

// Returns null if the layout file cannot be opened; texts are bound only to a root that loaded.
inline QWidget* LoadEditor()
{
    EnsureApplication();
    QFile f(QDir(SkinFolder()).filePath(QStringLiteral("XML/CustomControlXML/MacroControl.ui")));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    EditorLoader loader;
    QWidget* root = loader.load(&f);
    if (root)
        CResourceManager::GetInstance().BindTexts(root);
    return root;
}

} // namespace orvid::test

namespace orvid {
// "down 0x04/10 +20" in failure messages.
inline void PrintTo(const MacroEvent& e, std::ostream* os)
{
    *os << e.action << " 0x" << std::hex << int(e.button) << std::dec << "/" << int(e.type) << " +" << e.delay;
}
} // namespace orvid

namespace orvid::test {

// The casts keep the low 8 bits of button and type and the low 16 bits of delay, so a button of
// 300 is stored as 44.
inline MacroEvent Ev(const char* action, int button, int type, int delay)
{
    MacroEvent e;
    e.action = action;
    e.button = static_cast<std::uint8_t>(button);
    e.type = static_cast<std::uint8_t>(type);
    e.delay = static_cast<std::uint16_t>(delay);
    return e;
}

class MacroEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CResourceManager::GetInstance().LoadLanguage(
            QDir(SkinFolder()).filePath(QStringLiteral("lan_en.xml")));
        ASSERT_TRUE(dir_.isValid());
        root_.reset(LoadEditor());
        ASSERT_TRUE(root_);
        editor_ = qobject_cast<CMacroControlUI*>(root_.get());
        ASSERT_TRUE(editor_);
        MacroEditorHost host;
        // Each message key is appended to messages_, and answer_ decides whether a confirmation is
        // accepted.
        host.message = [this](const QString& key, bool) {
            messages_ << key;
            return answer_;
        };
        host.pickFile = [this](bool) { return pickedFile_; };
        editor_->SetHost(host);
        root_->resize(1000, 420);
        root_->show();
    }

    // A macro folder with the given macros (name -> actions).
    void MakeFolder(const std::vector<std::pair<QString, std::vector<MacroEvent>>>& macros)
    {
        // Each macro is created, then renamed; actions are saved only when the list is not empty.
        // The editor gets the folder last, so it reads the finished folder.
        CMacroStore store;
        store.SetFolder(dir_.path());
        for (std::size_t i = 0; i < macros.size(); ++i) {
            const MacroStoreResult created = store.Create();
            ASSERT_TRUE(created.ok);
            ASSERT_TRUE(store.Rename(created.number, macros[i].first).ok);
            if (!macros[i].second.empty())
                store.SaveEvents(created.number, macros[i].first, macros[i].second);
        }
        editor_->SetFolder(dir_.path());
    }

    // A fresh store on the same folder reads what is on disk, not the editor's listed actions.
    std::vector<MacroEvent> Saved(int number)
    {
        CMacroStore store;
        store.SetFolder(dir_.path());
        return store.LoadEventsAt(number);
    }

    QTemporaryDir dir_;
    std::unique_ptr<QWidget> root_;
    CMacroControlUI* editor_ = nullptr;
    QStringList messages_;
    bool answer_ = true;
    QString pickedFile_;
};

} // namespace orvid::test
