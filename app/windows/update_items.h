// The settings window's update list as data: one item per firmware row that has a version, the
// look of each item state, and the date of the last update check (updatetime.config).
#pragma once

#include "app/device_list.h"

#include <QDate>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <vector>

namespace orvid {

// How an item in a given state looks. States 0..8; anything else looks like state 7.
struct UpdateStateLook
{
    const char* textKey;  // shown in "update_status_text"
    bool progress;        // "update_status_ing" and "update_progress_value" shown
    bool done;            // "update_status_ok" shown
    bool checkEnabled;    // "check_name_select" can be ticked
    QRgb textColour;      // text and selected-text colour of the check box
    QRgb disabledColour;  // its disabled-text colour
};
inline constexpr int kUpdateStateCount = 9;
const UpdateStateLook& LookOfUpdateState(std::uint32_t state);

// Item states the window's rules name.
inline constexpr std::uint32_t kUpdateStateWaiting = 3;
inline constexpr std::uint32_t kUpdateStateDone = 7;
inline constexpr std::uint32_t kUpdateStateFailed = 8;
// True for the states in which the window may close (1, 2, 7, 8): nothing is downloading or
// being written.
bool UpdateStateLetsClose(std::uint32_t state);
// True for the states that offer an update the user may tick (1, 2).
bool UpdateStateOffersUpdate(std::uint32_t state);

struct UpdateItemInfo
{
    std::uint32_t state = kUpdateStateDone;
    QString typeCode;       // "AP" for the program itself
    QString currentVersion; // "V0105"
    QString newVersion;
    QString updaterPath; // the temporary folder + "UpdateData/" + type code + ".exe"
};

// One item per row whose version number is not 0, in row order. `tempFolder` is where the updater
// folder "UpdateData" lies (created when missing).
std::vector<UpdateItemInfo> MakeUpdateItems(const std::vector<FirmwareUpdateRow>& rows, const QString& tempFolder);

// The last check date kept in `path` ({"updatelasttime": {"value": "2024-3-7"}}). When the file or
// the member is missing, `today` is written there and returned; a file that does not parse is kept
// beside it as ".bak" first.
QString ReadOrWriteLastCheckDate(const QString& path, QDate today);

} // namespace orvid
