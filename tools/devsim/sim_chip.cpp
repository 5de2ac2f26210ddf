/*
 * Simulates the headset's audio chip, which answers JSON requests ("init", "list", "count",
 * "device", "property") with a result code of 0 or 1. Property values are text in two stores,
 * output (flow 0) and input (flow 1), filled from the factory table. Property calls succeed only
 * after a successful "init", and NewEndpoints clears that state. Injected faults can fail the next
 * N calls, every init, or reads and writes of named properties. Every request is logged, keeping
 * the newest kMaxLogEntries entries.
 */
#include "tools/devsim/sim_chip.h"

#include "profiles/json_numbers.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace orvid::devsim {

namespace {

// The chip's numbers (flows, indices, endpoint descriptions, property values) are 32-bit.
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Result codes placed in both the answer and the log entry.
constexpr int kOk = 0;
constexpr int kFailed = 1;

// The factory contents of the property store: name, output value, input value ("" = none).
struct FactoryProperty
{
    const char* name;
    const char* output;
    const char* input;
};
constexpr FactoryProperty kFactoryProperties[] = {
    // Feature lists: seven fields; bit 0x20000 of the input's first field: the voice changer.
    {"GetSupportFeature", "1,0,0,0,0,0,0", "131072,0,0,0,0,0,0"},
    {"VirtualSurroundEffectControl", "0", ""},
    {"Enable_EQ_GFX", "0", ""},
    {"EQ_Slider1", "0", ""},
    {"EQ_Slider2", "0", ""},
    {"EQ_Slider3", "0", ""},
    {"EQ_Slider4", "0", ""},
    {"EQ_Slider5", "0", ""},
    {"EQ_Slider6", "0", ""},
    {"EQ_Slider7", "0", ""},
    {"EQ_Slider8", "0", ""},
    {"EQ_Slider9", "0", ""},
    {"EQ_Slider10", "0", ""},
    {"Enable_RFX_GFX", "0", ""},
    {"RFX_ENVIRONMENT", "0", ""},
    {"RFX_ROOMSIZE", "0", ""},
    {"Enable_ENC_LFX", "", "0"},
    {"VolumeControl", "", "1.000000"},
    {"VolumeScalarControl", "", "0.800000"},
    {"MuteControl", "", "0"},
    {"GetAAMaxVol", "", "100"},
    {"AAVolumeControl", "", "1.000000"},
    {"AAVolumeScalarControl", "", "0.300000"},
    {"AAMuteControl", "", "1"},
    {"Enable_MAGICVOICE", "", "0"},
    {"Enable_MICECHO", "", "0"},
    {"MagicVoice_Selection", "", "0"},
};

// Any flow other than 0 is named "input".
const char* FlowName(int flow)
{
    return flow == 0 ? "output" : "input";
}

std::string FloatText(double v)
{
    char text[32];
    // Six decimals, the same form as the factory texts; for example 0.8 becomes "0.800000".
    std::snprintf(text, sizeof(text), "%.6f", v);
    return text;
}

} // namespace

SimChip::SimChip()
{
    // Endpoints are made before the stores are reset; FactoryReset leaves the endpoints and
    // generation as they are.
    NewEndpoints();
    FactoryReset();
}

void SimChip::FactoryReset()
{
    // The stores are cleared first so properties set since the last reset do not survive it.
    for (auto& store : store_) {
        store.clear();
    }
    for (const FactoryProperty& p : kFactoryProperties) {
        // An empty factory text leaves that flow without the property, so reading it fails until
        // it is written.
        if (*p.output) {
            store_[0][p.name] = p.output;
        }
        if (*p.input) {
            store_[1][p.name] = p.input;
        }
    }
    initialised_ = false;
    failInit_ = false;
    failRead_.clear();
    failWrite_.clear();
    failNext_ = 0;
    log_.clear();
}

void SimChip::NewEndpoints()
{
    ++generation_;
    // Endpoint ids are 1000 × generation plus 1-3; at generation 2 they are 2001-2003. A
    // description kept from an earlier generation no longer matches.
    const int32_t base = 1000 * generation_;
    // The output list has a speaker that is not active ahead of the headset's own output.
    endpoints_ = {
        {{base + 1, 1, 7, 0}, 0, false},
        {{base + 2, 1, 7, 1}, 0, true},
        {{base + 3, 2, 7, 1}, 1, true},
    };
    // A new endpoint set needs a fresh "init" before property calls succeed.
    initialised_ = false;
}

bool SimChip::ConsumeFault()
{
    // Each checked call uses up one pending failure, so after "next 3" the next three checked
    // calls fail; calls rejected before the check do not use one.
    if (failNext_ > 0) {
        --failNext_;
        return true;
    }
    return false;
}

const SimChip::Endpoint* SimChip::FindEndpoint(const Json::Value& description) const
{
    // All four values must be whole 32-bit numbers equal to an endpoint's description. The pointer
    // returned stays valid only until NewEndpoints replaces the list.
    if (!description.isArray() || description.size() != 4) {
        return nullptr;
    }
    for (const Endpoint& e : endpoints_) {
        bool same = true;
        for (Json::ArrayIndex i = 0; i < 4; ++i) {
            same = same && JsonWholeNumber(description[i], kIntMin, kIntMax) == std::int64_t{e.description[i]};
        }
        if (same) {
            return &e;
        }
    }
    return nullptr;
}

Json::Value SimChip::Handle(const Json::Value& request)
{
    Json::Value answer(Json::objectValue);
    Json::Value entry(Json::objectValue);
    const std::string call = request.isObject() && request["call"].isString() ? request["call"].asString() : "";
    entry["call"] = call;
    // Starts as failed, so an unknown call or a flow other than 0 or 1 fails without using up an
    // injected failure.
    int result = kFailed;
    const int flow =
        request.isObject() ? static_cast<int>(JsonWholeNumber(request["flow"], kIntMin, kIntMax).value_or(-1)) : -1;
    if (call == "init") {
        // A permanent init failure short-circuits before ConsumeFault, so it does not use up a
        // "next" failure.
        result = failInit_ || ConsumeFault() ? kFailed : kOk;
        initialised_ = result == kOk;
    } else if (call == "list") {
        result = ConsumeFault() ? kFailed : kOk;
    } else if (call == "count" && (flow == 0 || flow == 1)) {
        entry["flow"] = FlowName(flow);
        if (!ConsumeFault()) {
            int count = 0;
            for (const Endpoint& e : endpoints_) {
                count += e.flow == flow ? 1 : 0;
            }
            answer["count"] = count;
            result = kOk;
        }
    } else if (call == "device" && (flow == 0 || flow == 1) && request["index"].isInt()) {
        entry["flow"] = FlowName(flow);
        entry["index"] = request["index"];
        auto index = JsonWholeNumber(request["index"], kIntMin, kIntMax).value_or(-1);
        if (!ConsumeFault()) {
            for (const Endpoint& e : endpoints_) {
                // The index counts only endpoints of the requested flow; flow 0 index 1 is base +
                // 2, and a negative or too-large index fails.
                if (e.flow == flow && index-- == 0) {
                    Json::Value d(Json::arrayValue);
                    for (int32_t v : e.description) {
                        d.append(v);
                    }
                    answer["endpoint"] = d;
                    result = kOk;
                    break;
                }
            }
        }
    } else if (call == "property") {
        result = Property(request, answer, entry);
    }
    entry["result"] = result;
    answer["result"] = result;
    log_.push_back(entry);
    // The log keeps only the newest kMaxLogEntries entries.
    while (log_.size() > kMaxLogEntries) {
        log_.pop_front();
    }
    return answer;
}

int SimChip::Property(const Json::Value& request, Json::Value& answer, Json::Value& entry)
{
    const std::string name = request["name"].isString() ? request["name"].asString() : "";
    // The call is a write only when "set" is exactly 1.
    const bool write = JsonWholeNumber(request["set"], 1, 1).has_value();
    entry["name"] = name;
    entry["set"] = write ? 1 : 0;
    if (request.isMember("channel")) {
        entry["channel"] = request["channel"];
    }
    const Endpoint* endpoint = FindEndpoint(request["endpoint"]);
    // Only an active endpoint from the current generation is accepted.
    if (!endpoint || !endpoint->real) {
        entry["endpoint"] = "unknown";
        return kFailed;
    }
    entry["endpoint"] = FlowName(endpoint->flow);
    std::string text;
    if (write) {
        // A "float" value takes precedence over "integer", and the text is built before the
        // failure checks so the log shows the attempted value even when the call fails.
        if (request["float"].isDouble()) {
            text = FloatText(JsonNumberIn(request["float"], std::numeric_limits<double>::lowest(),
                                           std::numeric_limits<double>::max())
                                  .value_or(0.0));
        } else if (request["integer"].isInt()) {
            text = std::to_string(JsonWholeNumber(request["integer"], kIntMin, kIntMax).value_or(0));
        } else {
            return kFailed;
        }
        entry["value"] = text;
    }
    // Checks run in this order: initialised, pending failures, then a named read or write fault.
    if (!initialised_ || ConsumeFault() || (write ? failWrite_.count(name) : failRead_.count(name)) != 0) {
        return kFailed;
    }
    // Each endpoint's flow selects its store. For example, writing VolumeControl with float 0.5 to
    // the input endpoint stores "0.500000".
    auto& store = store_[endpoint->flow];
    if (write) {
        store[name] = text;
        return kOk;
    }
    auto it = store.find(name);
    // Reading a name that was never stored fails.
    if (it == store.end()) {
        return kFailed;
    }
    answer["value"] = it->second;
    entry["value"] = it->second;
    return kOk;
}

bool SimChip::InjectFault(const std::vector<std::string>& what, std::string& error)
{
    if (what.size() == 1 && what[0] == "init") {
        failInit_ = true;
        return true;
    }
    if (what.size() == 1 && what[0] == "off") {
        failInit_ = false;
        failRead_.clear();
        failWrite_.clear();
        failNext_ = 0;
        return true;
    }
    if (what.size() == 2 && (what[0] == "read" || what[0] == "write")) {
        (what[0] == "read" ? failRead_ : failWrite_).insert(what[1]);
        return true;
    }
    if (what.size() == 2 && what[0] == "next") {
        try {
            // A non-numeric N throws and is caught, so it falls through to the usage message, as
            // does a value outside 0-100000.
            const int n = std::stoi(what[1]);
            if (n >= 0 && n <= 100000) {
                failNext_ = n;
                return true;
            }
        } catch (const std::exception&) {
        }
    }
    error = "usage: chip headset fail init | read NAME | write NAME | next N | off";
    return false;
}

void SimChip::SetValue(int flow, const std::string& name, const std::string& text)
{
    // Any flow other than 0 goes to the input store, bypassing initialisation and fault checks.
    store_[flow == 0 ? 0 : 1][name] = text;
}

std::string SimChip::Value(int flow, const std::string& name) const
{
    const auto& store = store_[flow == 0 ? 0 : 1];
    auto it = store.find(name);
    // A missing name and an empty stored value both give "".
    return it == store.end() ? std::string() : it->second;
}

Json::Value SimChip::DumpJson() const
{
    Json::Value data(Json::objectValue);
    data["initialised"] = initialised_;
    Json::Value& endpoints = data["endpoints"] = Json::Value(Json::arrayValue);
    for (const Endpoint& e : endpoints_) {
        Json::Value d(Json::objectValue);
        d["flow"] = FlowName(e.flow);
        d["id"] = e.description[0];
        d["type"] = e.description[1];
        d["third"] = e.description[2];
        d["state"] = e.description[3];
        endpoints.append(d);
    }
    for (int flow = 0; flow < 2; ++flow) {
        Json::Value& properties = data[FlowName(flow)] = Json::Value(Json::objectValue);
        for (const auto& [name, text] : store_[flow]) {
            properties[name] = text;
        }
    }
    Json::Value& faults = data["faults"] = Json::Value(Json::objectValue);
    faults["init"] = failInit_;
    faults["next"] = failNext_;
    for (const std::string& n : failRead_) {
        // The "read" and "write" arrays appear only when at least one name has been injected.
        faults["read"].append(n);
    }
    for (const std::string& n : failWrite_) {
        faults["write"].append(n);
    }
    return data;
}

std::string SimChip::DumpText() const
{
    std::ostringstream out;
    out << "chip " << (initialised_ ? "initialised" : "not initialised") << "\n";
    for (const Endpoint& e : endpoints_) {
        // The third description field is left out of the text form.
        out << "endpoint " << FlowName(e.flow) << ": id " << e.description[0] << ", type " << e.description[1]
            << ", state " << e.description[3] << "\n";
    }
    for (int flow = 0; flow < 2; ++flow) {
        for (const auto& [name, text] : store_[flow]) {
            out << FlowName(flow) << " " << name << " = " << text << "\n";
        }
    }
    out << "faults: init " << (failInit_ ? "fails" : "ok") << ", next " << failNext_ << " calls";
    for (const std::string& n : failRead_) {
        out << ", read " << n;
    }
    for (const std::string& n : failWrite_) {
        out << ", write " << n;
    }
    out << "\n";
    return out.str();
}

std::string SimChip::LogText() const
{
    std::ostringstream out;
    // One line per entry in call order; for example, a logged write reads "property input
    // VolumeControl write 0.500000 -> 0".
    for (const Json::Value& e : log_) {
        out << e["call"].asString();
        if (e.isMember("flow")) {
            out << " " << e["flow"].asString();
        }
        if (e.isMember("endpoint")) {
            out << " " << e["endpoint"].asString();
        }
        if (e.isMember("name")) {
            out << " " << e["name"].asString() << (JsonFlag(e["set"]) ? " write" : " read");
        }
        if (e.isMember("value")) {
            out << " " << e["value"].asString();
        }
        if (e.isMember("channel")) {
            out << " channel";
            for (const Json::Value& c : e["channel"]) {
                out << " " << JsonWholeNumber(c, kIntMin, kIntMax).value_or(0);
            }
        }
        out << " -> " << JsonWholeNumber(e["result"], kIntMin, kIntMax).value_or(0) << "\n";
    }
    return out.str();
}

} // namespace orvid::devsim
