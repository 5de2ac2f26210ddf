// The audio chip of the simulated headset: its endpoints, a property store per endpoint, failure
// injection and a call log. The program reaches it over the headset's chip socket
// (<folder>/chips/<command node>.sock, one JSON request and one JSON answer per message).
#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvid::devsim {

class SimChip
{
public:
    SimChip();

    // Factory state: properties, faults and the log (the endpoints keep their identifiers).
    void FactoryReset();
    // A new plug: the endpoints get new identifiers, so descriptions of an earlier plug fail.
    void NewEndpoints();

    // One request of the program → its answer.
    Json::Value Handle(const Json::Value& request);

    // ---- control commands ----
    // `what`: "init", "read NAME", "write NAME", "next N", "off".
    bool InjectFault(const std::vector<std::string>& what, std::string& error);
    // Stores a value text on the input (flow 1) or output (flow 0) endpoint.
    void SetValue(int flow, const std::string& name, const std::string& text);
    // The stored text, empty when the property has none.
    std::string Value(int flow, const std::string& name) const;
    std::string DumpText() const;
    Json::Value DumpJson() const;
    const std::deque<Json::Value>& Log() const { return log_; }
    std::string LogText() const;
    void ClearLog() { log_.clear(); }

    static constexpr std::size_t kMaxLogEntries = 10000;

private:
    struct Endpoint
    {
        std::array<int32_t, 4> description{}; // identifier, type, third field, state
        int flow = 0;
        bool real = false; // one of the chip's two endpoints (not a bystander in the list)
    };
    int Property(const Json::Value& request, Json::Value& answer, Json::Value& entry);
    const Endpoint* FindEndpoint(const Json::Value& description) const;
    bool ConsumeFault();

    int generation_ = 0;
    std::vector<Endpoint> endpoints_;
    std::map<std::string, std::string> store_[2]; // by flow
    bool initialised_ = false;
    bool failInit_ = false;
    std::set<std::string> failRead_;
    std::set<std::string> failWrite_;
    int failNext_ = 0;
    std::deque<Json::Value> log_;
};

} // namespace orvid::devsim
