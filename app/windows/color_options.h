// The palette's remembered colours, color_option_info.config (JSON, in the user data folder; a
// default copy in DefaultData):
//   {"coloroptioninfo": {
//      "palletDialogcoloroption": [{"color": "FF0099FF"}, ...],           one per "color_option_" i
//      "palletDialogcoloroption_selectitem": 4,
//      "palletDialogcollectcoloroption": [{"color": "...", "UserData": "1"}, ...],
//      "palletDialogcollectcoloroption_selectitem": 0}}
// Colours are ARGB as 8 upper-case hexadecimal digits; a text that is not hexadecimal reads as 0.
#pragma once

#include <json/value.h>

#include <QRgb>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvid {

inline constexpr const char* kColorOptionFileName = "color_option_info.config";
inline constexpr int kColorOptionCount = 20;

QRgb ParseArgbText(const std::string& text);
std::string ArgbText(QRgb argb);

struct CollectedColour
{
    QRgb colour = 0xFF000000;
    bool holds = false; // "UserData" "1": the slot holds a collected colour
};

// What a document holds; members that are missing or of another type give nothing (an option
// without a colour keeps the layout's).
struct ColorOptions
{
    std::vector<std::optional<QRgb>> options; // kColorOptionCount entries
    std::optional<int> selectedOption;
    std::vector<std::optional<CollectedColour>> collected;
    std::optional<int> selectedCollected;
};
ColorOptions ReadColorOptions(const Json::Value& document);

// Writes the options' colours (an option the layout lacks is left as it is) and the chosen one.
void StoreOptionColours(Json::Value& document, const std::vector<std::optional<QRgb>>& colours, int selected);
// Writes the collected entries and the chosen slot.
void StoreCollectedColours(Json::Value& document, const std::vector<std::optional<CollectedColour>>& entries,
                           int selected);

// The user's file, read when the palette opens: when it is missing the default copy is written in
// its place; a file that cannot be used (not JSON, or not the document above) is kept beside it as
// ".bak" before the default copy replaces it. Null when neither file can be read.
Json::Value ReadUserColorOptions();
// Reads the user's file, lets `change` edit it and writes it back. False when it was not written.
bool UpdateUserColorOptions(const std::function<void(Json::Value&)>& change);

} // namespace orvid
