// The fixed records that the profile data reads from a device's profile section and writes back.
// Each field is one member of the section (the JSON member is named beside it).
#pragma once

#include <QString>

#include <cstdint>

namespace orvid {

// "LightInfo": the lighting state of the device. 14 bytes; the three bytes after blue are never
// stored in the file and read as 0.
struct LightInfo
{
    std::uint8_t selectItem = 0; // "SelectItem": lighting mode
    std::uint8_t light = 0;      // "Light": brightness level
    std::uint8_t speed = 0;      // "Speed"
    std::uint8_t fx = 0;         // "Fx": direction
    std::uint8_t multiColor = 0; // "MultiColor": colourful flag, read as a boolean
    std::uint8_t red = 0;        // "Red"
    std::uint8_t green = 0;      // "Green"
    std::uint8_t blue = 0;       // "Blue"
    std::uint8_t notStored[3] = {0, 0, 0};
    std::uint8_t zzccLedMode = 0; // "ZZCCLedMode": item of the third mode list
    std::uint8_t customGroup = 0; // "CustomGroup": custom colour group
    std::uint8_t oldLedMode = 0;  // "OldLedmode": earlier mode, kept for the lighting page
    bool operator==(const LightInfo&) const = default;
};

// "AudioLightInfo": music-reactive lighting state (the device's light triple).
struct AudioLightInfo
{
    std::uint8_t audioMode = 0;       // "AudioMode": music style
    std::uint8_t bkColorR = 0;        // "BkColorR"
    std::uint8_t bkColorG = 0;        // "BkColorG"
    std::uint8_t bkColorB = 0;        // "BkColorB"
    std::uint8_t fgColorR = 0;        // "FgColorR"
    std::uint8_t fgColorG = 0;        // "FgColorG"
    std::uint8_t fgColorB = 0;        // "FgColorB"
    std::uint8_t sevenColorFlags = 0; // "7ColorFlags", read as a boolean
    std::uint8_t colorTypeFlags = 0;  // "ColorTypeFlags", read as a boolean
    bool operator==(const AudioLightInfo&) const = default;
};

// One element of "LightList", the device's preset per-light table.
struct LightListEntry
{
    std::uint8_t ledRegMode = 0;    // "LEDREGMode"
    std::uint8_t ledBrightness = 0; // "LEDBrightness"
    std::uint8_t ledSpeed = 0;      // "LEDSpeed"
    std::uint8_t ledDirection = 0;  // "LEDDirection", read as a boolean
    std::uint8_t ledMultiColor = 0; // "LEDMultiColor", read as a boolean
    std::uint8_t red = 0;           // "red"
    std::uint8_t green = 0;         // "green"
    std::uint8_t blue = 0;          // "blue"
    std::uint8_t notFromFile1[2] = {0, 0};
    std::uint8_t present = 0; // 1 when the array element is not null
    std::uint8_t notFromFile2[3] = {0, 0, 0};
    bool operator==(const LightListEntry&) const = default;
};

// One step of a custom effect file's "LEDEffectList".
struct LedEffect
{
    std::uint8_t ledRegMode = 0;    // "LEDREGMode"
    std::uint8_t ledBrightness = 0; // "LEDBrightness"
    std::uint8_t ledSpeed = 0;      // "LEDSpeed"
    std::uint8_t ledDirection = 0;  // "LEDDirection", read as an integer
    std::uint8_t ledMultiColor = 0; // "LEDMultiColor", read as an integer
    std::uint8_t red = 0;           // "red"
    std::uint8_t green = 0;         // "green"
    std::uint8_t blue = 0;          // "blue"
    std::uint8_t notFromFile[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t time = 0;  // "Time": duration in milliseconds
    std::int32_t cycle = 0; // "Cyle"
    bool operator==(const LedEffect&) const = default;
};

// Half of a key list entry: the key index and the three assignment bytes (kind, data, data).
struct KeyAssignmentBytes
{
    std::uint16_t keyIndex = 0;
    std::uint8_t a2 = 0;
    std::uint8_t a1 = 0;
    std::uint8_t a0 = 0;

    // The 24-bit "Assignment" value.
    std::uint32_t Packed() const { return (std::uint32_t{a2} << 16) | (std::uint32_t{a1} << 8) | a0; }
    static KeyAssignmentBytes Unpack(std::uint16_t index, std::uint32_t packed)
    {
        return {index, static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
                static_cast<std::uint8_t>(packed)};
    }
    bool operator==(const KeyAssignmentBytes&) const = default;
};

// One element of "KeyList": the current assignment ("Assignment") and the key's factory
// assignment ("DefaultAssignment").
struct KeyListEntry
{
    KeyAssignmentBytes current;
    KeyAssignmentBytes defaultAssignment;
    bool operator==(const KeyListEntry&) const = default;
};

// Keyboard options of "SystemStages".
struct KeyboardSettings
{
    std::uint16_t repeat = 0;      // "Repeat": repeat rate
    std::uint16_t repeatDelay = 0; // "RepeatDelay": 0-3
    std::uint16_t key6Flag = 0;    // "Key6Flag"
    std::uint16_t pollingRate = 0; // "PollingRate": 0-3
    std::uint16_t wFlag = 0;       // "WFlag"
    std::uint16_t winFlag = 0;     // "WinFlag": Windows-key lock
    bool operator==(const KeyboardSettings&) const = default;
};

// Colour of one light of a custom colour group; the same layout as a device light colour.
struct CustomLightColor
{
    std::uint8_t red = 0;   // "Red"
    std::uint8_t green = 0; // "Green"
    std::uint8_t blue = 0;  // "Blue"
    std::uint8_t alpha = 0; // "Alpha": brightness factor
    bool operator==(const CustomLightColor&) const = default;
};

// One element of "DPIStages"."StageDPIs". The DPI values are slider step counts.
struct DpiStage
{
    std::uint8_t stageActive = 0; // "StageActive": enabled
    std::uint8_t stageXY = 0;     // "StageXY": separate X and Y values
    std::uint16_t dpiX = 0;       // "StageDPIX"
    std::uint16_t dpiY = 0;       // "StageDPIY"
    std::uint8_t red = 0;         // "StageColorR"
    std::uint8_t green = 0;       // "StageColorG"
    std::uint8_t blue = 0;        // "StageColorB"
    bool operator==(const DpiStage&) const = default;
};

// Mouse options of "SystemStages" and the report stage of "ReportStages".
struct MouseSettings
{
    std::uint16_t doubleClickTime = 0;  // "DoubleClickTime"
    std::uint16_t mouseSpeed = 0;       // "MouseSpeed"
    std::uint16_t pointerPrecision = 0; // "PointerPrecision"
    std::uint16_t scrollPage = 0;       // "ScorllPage"
    std::uint16_t wheelScrollLines = 0; // "WheelScorlllinse"
    std::uint16_t reportStage = 0;      // "ReportStages"."StageActive": polling-rate step
    bool operator==(const MouseSettings&) const = default;
};

// One element of "CorrectInfo".
struct CorrectEntry
{
    std::uint8_t pixThresh = 0; // "CorrectPixThresh"
    std::uint8_t minSq = 0;     // "CorrectMinSq"
    std::uint8_t select = 0;    // "CorrectSelect"
    QString name;               // "CorrectName"
    bool operator==(const CorrectEntry&) const = default;
};

// Headset options of "SystemSetStages".
struct HeadsetSettings
{
    std::int32_t magicEnable = 0;         // "MagicEnable"
    std::int32_t magicType = 0;           // "MagicType": 1-4, 0 none
    std::int32_t eqType = 0;              // "EqType": 1-12 preset row, 13 custom
    std::int32_t customEqSelectIndex = 0; // "CustomEqSeletIndex"
    std::int32_t micInSelect = 0;         // "MicInSelect": microphone on
    std::int32_t micInValue = 0;          // "MicInValue"
    std::int32_t micMonitorSelect = 0;    // "MicMoniterSelect": monitor on
    std::int32_t micMonitorValue = 0;     // "MicMoniterValue"
    bool operator==(const HeadsetSettings&) const = default;
};

} // namespace orvid
