// The light-name file "default_light.json" (the built-in lighting modes of each device slot with
// their names, visibility and device values, and the light areas) and a device's macro index, as
// the pages' name lists read them. The input is both files; the lists of every slot are read from
// it, one after the other into the same lists, as the pages keep them between reads.
#include "fuzz/scratch_file.h"
#include "profiles/light_name_lists.h"

#include <cstdint>
#include <cstdlib>

namespace {

const QString& Folder()
{
    static const QString folder =
        orvid::fuzz::ScratchFolderPath("orvid-light-names-fuzz");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& folder = Folder();
    const char* bytes = reinterpret_cast<const char*>(data);
    for (const char* name : {"default_light.json", "macro.config", "velto_macro.config"}) {
        orvid::fuzz::PutFile(folder + QLatin1String(name), bytes, size);
    }
    orvid::DeviceLightNameLists lists;
    for (int slot : {0, 1, 2, 3, 0}) {
        orvid::ReadLightNameLists(slot, folder, folder, &lists);
        if (lists.defaultLightNames.size() != lists.defaultLightVisible.size() ||
            lists.defaultLightNames.size() != lists.defaultLightValues.size()) {
            std::abort(); // a mode's name, visibility and value go together
        }
    }
    return 0;
}
