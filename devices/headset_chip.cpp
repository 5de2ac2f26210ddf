/*
 * Wraps an opened audio chip for a headset. Start opens or takes a chip, initialises it, builds
 * its device list, picks one output and one input endpoint and reads each endpoint's feature word.
 * Every property access goes through Call. Call looks the name up in kProperties to choose the
 * endpoint and channel, refuses names that the table or the backend lack, and traces failures. The
 * Read and Write helpers convert between the chip's values and integers or 0-100 levels around it.
 * Close clears the chip, endpoints and feature words, and both Start overloads call it first.
 */
#include "devices/headset_chip.h"

#include "platform/trace.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvid {

using platform::ChipAccess;
using platform::ChipChannel;
using platform::ChipEndpoint;
using platform::ChipValue;

namespace {

// Which of the two chosen endpoints a property is addressed to.
enum class Side
{
    Output,
    Input
};

// Every property the headset uses: its endpoint, whether its value is a volume (a float), its
// channel argument.
struct PropertyRow
{
    const char* name;
    Side side;
    bool volume;
    ChipChannel channel;
};

// Call, Carries and the Write helpers refuse any name missing here. The volume flag decides
// whether WriteInteger or WriteLevel may write the row, and the channel is passed to the chip as
// it stands.
const PropertyRow kProperties[] = {
    {"VirtualSurroundEffectControl", Side::Output, false, {4, -1, 0}},
    {"Enable_ENC_LFX", Side::Input, false, {}},
    {"VolumeControl", Side::Input, true, {-1}},
    {"VolumeScalarControl", Side::Input, true, {-1}},
    {"MuteControl", Side::Input, false, {}},
    {"GetAAMaxVol", Side::Input, false, {}},
    {"AAVolumeControl", Side::Input, true, {0}},
    {"AAVolumeScalarControl", Side::Input, true, {0}},
    {"AAMuteControl", Side::Input, false, {}},
    {"Enable_EQ_GFX", Side::Output, false, {}},
    {"EQ_Slider1", Side::Output, false, {}},
    {"EQ_Slider2", Side::Output, false, {}},
    {"EQ_Slider3", Side::Output, false, {}},
    {"EQ_Slider4", Side::Output, false, {}},
    {"EQ_Slider5", Side::Output, false, {}},
    {"EQ_Slider6", Side::Output, false, {}},
    {"EQ_Slider7", Side::Output, false, {}},
    {"EQ_Slider8", Side::Output, false, {}},
    {"EQ_Slider9", Side::Output, false, {}},
    {"EQ_Slider10", Side::Output, false, {}},
    {"Enable_RFX_GFX", Side::Output, false, {}},
    {"RFX_ENVIRONMENT", Side::Output, false, {}},
    {"RFX_ROOMSIZE", Side::Output, false, {}},
    {"Enable_MAGICVOICE", Side::Input, false, {}},
    {"Enable_MICECHO", Side::Input, false, {}},
    {"MagicVoice_Selection", Side::Input, false, {}},
};

// A linear scan with exact, case-sensitive matching; null when the name is not in the table.
const PropertyRow* FindProperty(const std::string& name)
{
    for (const PropertyRow& row : kProperties) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

// Output endpoint types in the order they are preferred (each must be active, state 1).
constexpr int32_t kOutputTypes[] = {1, 12, 7, 4};
constexpr int32_t kInputType = 2;
// A feature list needs at least this many comma-separated fields, though only the first field is
// parsed.
constexpr int kMinFeatureFields = 7;

// Trims whitespace and parses a decimal integer, refusing values outside int32: "3000000000"
// fails, " -5 " gives -5.
bool ParseInteger(const std::string& text, int32_t* value)
{
    bool ok = false;
    const qlonglong v = QString::fromStdString(text).trimmed().toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

} // namespace

HeadsetChip::HeadsetChip() = default;
HeadsetChip::~HeadsetChip() = default;

// Clearing the endpoints matters because FindEndpoints stops searching a side once its endpoint's
// type is non-zero.
void HeadsetChip::Close()
{
    m_chip.reset();
    m_output = {};
    m_input = {};
    m_inputFeatures = 0;
    m_outputFeatures = 0;
}

HeadsetChip::StartUp HeadsetChip::Start(const platform::AudioChipTarget& target)
{
    Close();
    return Start(platform::OpenAudioChip(target));
}

HeadsetChip::StartUp HeadsetChip::Start(std::unique_ptr<platform::AudioChip> chip)
{
    Close();
    StartUp result;
    m_chip = std::move(chip);
    // A null chip leaves present false and gives the no-chip notice.
    if (!m_chip) {
        platform::trace("耳机: 没有可用的声卡芯片");
        result.notice = QStringLiteral("voice_notice_no_chip");
        return result;
    }
    result.present = true;
    // An init failure is recorded, but start-up still builds the device list and searches for
    // endpoints.
    if (m_chip->Init() != platform::kChipOk) {
        platform::trace("耳机: 声卡芯片初始化失败");
        result.initFailed = true;
        result.notice = QStringLiteral("voice_notice_chip_failed");
    }
    m_chip->CreateDeviceList();
    int32_t outputs = 0;
    // The endpoints are searched only when the output count is read and is above 0; otherwise both
    // stay cleared and both feature words stay 0.
    if (m_chip->GetDeviceCount(platform::kChipOutput, &outputs) == platform::kChipOk && outputs > 0) {
        FindEndpoints();
    }
    // Only when no other notice was set does any backend other than "simulated" get the partial
    // notice.
    if (result.notice.isEmpty() && std::strcmp(m_chip->Backend(), "simulated") != 0) {
        // A backend that carries only part of the chip: the pages say which controls are off.
        result.notice = QStringLiteral("voice_notice_partial");
    }
    return result;
}

void HeadsetChip::FindEndpoints()
{
    int32_t outputs = 0;
    m_chip->GetDeviceCount(platform::kChipOutput, &outputs);
    // The outer loop runs over the preferred types and the inner loop stops once an output is
    // chosen. An active type-1 endpoint at index 1 therefore beats an active type-12 endpoint at
    // index 0.
    for (int32_t type : kOutputTypes) {
        for (int32_t i = 0; i < outputs && m_output.type == 0; ++i) {
            ChipEndpoint e;
            if (m_chip->GetDeviceById(platform::kChipOutput, i, &e) == platform::kChipOk && e.type == type &&
                e.state == 1) {
                m_output = e;
            }
        }
    }
    int32_t inputs = 0;
    m_chip->GetDeviceCount(platform::kChipInput, &inputs);
    // The input search takes the first endpoint of type 2 and does not check its state.
    for (int32_t i = 0; i < inputs && m_input.type == 0; ++i) {
        ChipEndpoint e;
        if (m_chip->GetDeviceById(platform::kChipInput, i, &e) == platform::kChipOk && e.type == kInputType) {
            m_input = e;
        }
    }
    m_inputFeatures = ReadFeatures(m_input);
    m_outputFeatures = ReadFeatures(m_output);
}

uint32_t HeadsetChip::ReadFeatures(const ChipEndpoint& endpoint)
{
    // A type below 1 means no endpoint was chosen for that side, so its feature word is 0.
    if (endpoint.type < 1) {
        return 0;
    }
    ChipValue value;
    if (m_chip->Property(endpoint, "GetSupportFeature", ChipAccess::Read, value, {}) != platform::kChipOk) {
        return 0;
    }
    // SkipEmptyParts drops empty fields, so "1,,2" counts as 2 fields. "131072,1,2,3,4,5,6" gives
    // the word 0x20000; a negative first field such as "-1" becomes 0xFFFFFFFF through the cast.
    const QStringList fields = QString::fromStdString(value.text).split(QLatin1Char(','), Qt::SkipEmptyParts);
    int32_t word = 0;
    if (fields.size() < kMinFeatureFields || !ParseInteger(fields[0].toStdString(), &word)) {
        platform::trace("耳机: 芯片功能列表不完整");
        return 0;
    }
    return static_cast<uint32_t>(word);
}

bool HeadsetChip::Carries(const std::string& name) const
{
    return m_chip && FindProperty(name) && m_chip->Carries(name);
}

int HeadsetChip::Call(const std::string& name, ChipAccess access, ChipValue& value)
{
    const PropertyRow* row = FindProperty(name);
    // No chip or an unknown name gives kChipFailed, while a known name the backend lacks gives
    // kChipUnsupported.
    if (!m_chip || !row) {
        return platform::kChipFailed;
    }
    if (!m_chip->Carries(name)) {
        return platform::kChipUnsupported;
    }
    // When no endpoint of that side was found, the cleared endpoint is passed as it is.
    const ChipEndpoint& endpoint = row->side == Side::Output ? m_output : m_input;
    const int result = m_chip->Property(endpoint, name, access, value, row->channel);
    if (result != platform::kChipOk) {
        platform::tracef("耳机: %s %s 失败 (%d)", access == ChipAccess::Read ? "读" : "写", name.c_str(), result);
    }
    return result;
}

bool HeadsetChip::ReadText(const std::string& name, std::string* text)
{
    ChipValue value;
    if (Call(name, ChipAccess::Read, value) != platform::kChipOk) {
        return false;
    }
    *text = value.text;
    return true;
}

bool HeadsetChip::ReadInteger(const std::string& name, int32_t* value)
{
    std::string text;
    return ReadText(name, &text) && ParseInteger(text, value);
}

bool HeadsetChip::ReadLevel(const std::string& name, int* level)
{
    std::string text;
    if (!ReadText(name, &text)) {
        return false;
    }
    bool ok = false;
    // "0.456" gives 45.6, which rounds to 46. "1.2", NaN and infinity are refused.
    const double v = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0.0 || v > 1.0) {
        return false;
    }
    *level = static_cast<int>(std::lround(v * 100.0));
    return true;
}

bool HeadsetChip::WriteInteger(const std::string& name, int32_t v)
{
    const PropertyRow* row = FindProperty(name);
    // Volume rows are refused here, so float properties can only be written through WriteLevel.
    if (!row || row->volume) {
        return false;
    }
    ChipValue value = ChipValue::Integer(v);
    return Call(name, ChipAccess::Write, value) == platform::kChipOk;
}

bool HeadsetChip::WriteLevel(const std::string& name, int level)
{
    const PropertyRow* row = FindProperty(name);
    if (!row || !row->volume || level < 0 || level > 100) {
        return false;
    }
    // A level of 50 is sent as 0.5f.
    ChipValue value = ChipValue::Float(static_cast<float>(level) / 100.0f);
    return Call(name, ChipAccess::Write, value) == platform::kChipOk;
}

} // namespace orvid
