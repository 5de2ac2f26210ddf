// Finding the program data folder (the folder holding "skin", "DefaultData" and "Font").
#pragma once

#include <QString>

namespace orvid {

// In order: $ORVID_DATA_DIR; the installed folder beside the executable (../share/orvid-sync);
// the source tree the program was built from. Empty when none holds a "skin" folder.
QString FindProgramDataFolder();

} // namespace orvid
