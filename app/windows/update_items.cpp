/*
 * Holds the rules and data of the update list: the look of each item state, which states let the
 * settings window close or offer an update, building list entries from firmware rows, and the date
 * of the last check kept in a JSON file.
 */
#include "app/windows/update_items.h"

#include "platform/trace.h"
#include "profiles/json_file_helper.h"
#include "profiles/profile_document.h"

#include <QDir>

#include <array>

namespace orvid {
namespace {

// These colours fill the last two columns of the state table: rows 0 and 7 use white and grey, the
// others blue and dark blue.
constexpr QRgb kWhite = 0xFFFFFFFF, kGrey = 0xFF666666, kBlue = 0xFF0099FF, kDarkBlue = 0xFF0078C8;

// clang-format off
constexpr std::array<UpdateStateLook, kUpdateStateCount> kStateLooks{{
    {"LessUpdateText",   false, false, false, kWhite, kGrey},
    {"NeedUpdateText",   false, false, true,  kBlue,  kDarkBlue},
    {"NeedUpdateText",   false, false, true,  kBlue,  kDarkBlue},
    {"DownloadWaitText", false, false, false, kBlue,  kDarkBlue},
    {"DownloadIngText",  true,  false, false, kBlue,  kDarkBlue},
    {"DownloadOkText",   false, true,  false, kBlue,  kDarkBlue},
    {"UpdateIngText",    true,  false, false, kBlue,  kDarkBlue},
    {"UpdateOkText",     false, false, false, kWhite, kGrey},
    {"UpdateFailText",   false, false, true,  kBlue,  kDarkBlue},
}};
// clang-format on

} // namespace

const UpdateStateLook& LookOfUpdateState(std::uint32_t state)
{
    // A state beyond the table gets the look of kUpdateStateDone instead of reading past the end.
    return kStateLooks[state < kStateLooks.size() ? state : kUpdateStateDone];
}

bool UpdateStateLetsClose(std::uint32_t state)
{
    // States 1 and 2 (update offered), done and failed let the window close; every other state
    // keeps it open.
    return state == 1 || state == 2 || state == kUpdateStateDone || state == kUpdateStateFailed;
}

bool UpdateStateOffersUpdate(std::uint32_t state)
{
    return state == 1 || state == 2;
}

std::vector<UpdateItemInfo> MakeUpdateItems(const std::vector<FirmwareUpdateRow>& rows, const QString& tempFolder)
{
    std::vector<UpdateItemInfo> items;
    // The folder is made under the given temp folder; a failure is only traced, and entries are
    // still built.
    const QString updateFolder = QDir(tempFolder).filePath(QStringLiteral("UpdateData"));
    if (!QDir().mkpath(updateFolder))
        platform::tracef("cannot create %s\n", updateFolder.toUtf8().constData());
    for (const FirmwareUpdateRow& row : rows) {
        // Rows with state 0 have no version and give no entry.
        if (row.state == 0)
            continue;
        UpdateItemInfo item;
        // A row whose model code is "ALL" is labelled "AP".
        item.typeCode = row.modelCode == "ALL" ? QStringLiteral("AP") : QString::fromStdString(row.typeCode);
        // Class 0 rows keep their version text; others show the low 16 bits of the state as four
        // hex digits, so state 0x0105 gives "V0105".
        item.currentVersion = row.deviceClass == 0
                                  ? QString::fromStdString(row.version)
                                  : QStringLiteral("V%1").arg(static_cast<std::uint32_t>(row.state) & 0xFFFF, 4, 16,
                                                              QLatin1Char('0'));
        // Each entry's updater is its label plus ".exe" in that folder, such as "AP.exe".
        item.updaterPath = QDir(updateFolder).filePath(item.typeCode + QStringLiteral(".exe"));
        items.push_back(item);
    }
    return items;
}

QString ReadOrWriteLastCheckDate(const QString& path, QDate today)
{
    const JsonFileHelper json;
    JsonReadStatus status = JsonReadStatus::Missing;
    Json::Value document = json.ReadJsonFile(path, &status);
    const Json::Value* value = nullptr;
    if (document.isObject() && document["updatelasttime"].isObject())
        value = &document["updatelasttime"]["value"];
    // A stored string is returned as it stands, without checking its form.
    if (value && value->isString())
        return QString::fromStdString(value->asString());
    // A file that cannot be parsed, or parses to something other than an object, is backed up
    // before it is overwritten.
    if (status == JsonReadStatus::Unparseable || (status == JsonReadStatus::Ok && !document.isObject()))
        KeepBackupCopy(path);
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    if (!document["updatelasttime"].isObject())
        document["updatelasttime"] = Json::Value(Json::objectValue);
    // Month and day are not zero-padded, so single-digit values stay one digit.
    const QString date = QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day());
    document["updatelasttime"]["value"] = date.toStdString();
    // Today's date is returned even when the file cannot be written, so the next call writes it
    // again.
    if (!json.WriteJsonFile(path, document))
        platform::tracef("cannot write %s\n", path.toUtf8().constData());
    return date;
}

} // namespace orvid
