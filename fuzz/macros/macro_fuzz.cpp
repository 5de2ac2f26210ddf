// Feeds arbitrary bytes to the macro store as an imported macro file and as the macro list
// "macro.config", and checks what must hold whatever the bytes are: a file is imported exactly
// when it reads as a valid macro, an imported macro loads with the actions the file holds, a
// refused import leaves the folder as it was, and no identity from the list names a file outside
// the macro folder.
#include "fuzz/scratch_file.h"
#include "macros/macro_event.h"
#include "macros/macro_store.h"
#include "profiles/json_file_helper.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

QString WorkFolder()
{
    static const QString folder = [] {
        return orvid::fuzz::ScratchFolderPath("orvid-macro-fuzz");
    }();
    return folder;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Clear(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

void ImportOnce(const std::string& bytes)
{
    const QString folder = WorkFolder() + QStringLiteral("import/");
    QDir().mkpath(folder);
    Clear(folder);
    orvid::fuzz::PutFile(WorkFolder() + QStringLiteral("in.mac"), bytes);

    std::vector<orvid::MacroEvent> expected;
    const bool valid = orvid::MacroEventsFromText(bytes, &expected) == orvid::MacroFileError::None;

    orvid::CMacroStore store;
    store.SetFolder(folder);
    const orvid::MacroStoreResult r = store.Import(WorkFolder() + QStringLiteral("in.mac"));
    Check(r.ok == valid);
    if (!valid) {
        Check(!r.messageKey.isEmpty());
        Check(QDir(folder).entryList(QDir::Files).isEmpty());
        return;
    }
    Check(store.LoadEventsAt(0) == expected);
    // A save of what was loaded reads back the same.
    Check(store.SaveEvents(0, r.name, expected).ok);
    Check(store.LoadEventsAt(0) == expected);
}

void ListOnce(const std::string& bytes)
{
    const QString folder = WorkFolder() + QStringLiteral("list/");
    QDir().mkpath(folder);
    Clear(folder);
    orvid::fuzz::PutFile(folder + QStringLiteral("macro.config"), bytes);

    orvid::CMacroStore store;
    store.SetFolder(folder);
    const std::vector<orvid::MacroInfo> list = store.List();
    Check(list.size() <= bytes.size());
    for (const orvid::MacroInfo& m : list) {
        const QString path = store.EventFilePath(m.guid);
        if (!path.isEmpty())
            Check(QFileInfo(path).absolutePath() + QLatin1Char('/') == folder);
    }
    store.LoadEventsAt(0);
    store.Export(0, WorkFolder() + QStringLiteral("out.mac"));
    if (list.size() < static_cast<std::size_t>(orvid::kMaxMacros)) {
        const orvid::MacroStoreResult created = store.Create();
        Check(created.ok && created.number == static_cast<int>(store.List().size()) - 1);
        Check(store.Rename(created.number, QStringLiteral("x")).ok ||
              !store.Rename(created.number, QStringLiteral("x")).messageKey.isEmpty());
    }
    if (!list.empty())
        Check(store.Delete(0).ok);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ImportOnce(bytes);
    ListOnce(bytes);
    return 0;
}
