#include "platform/registered_messages.h"

#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvid::platform {

namespace {

struct Registry
{
    std::mutex mutex;
    std::unordered_map<std::string, MessageId> numbers;
    MessageId next = kFirstRegisteredMessage;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::string foldCase(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

MessageId registerMessage(std::string_view name)
{
    if (name.empty())
        return 0;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto key = foldCase(name);
    if (auto it = r.numbers.find(key); it != r.numbers.end())
        return it->second;
    if (r.next > kLastRegisteredMessage)
        return 0;
    const MessageId id = r.next++;
    r.numbers.emplace(std::move(key), id);
    return id;
}

MessageId findRegisteredMessage(std::string_view name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.numbers.find(foldCase(name));
    return it == r.numbers.end() ? 0 : it->second;
}

const AppMessages& appMessages()
{
    static const AppMessages messages = [] {
        AppMessages m{};
        for (std::size_t i = 0; i < kHookMessageNames.size(); ++i)
            m.hook[i] = registerMessage(kHookMessageNames[i]);
        for (std::size_t i = 0; i < kGameMessageNames.size(); ++i)
            m.game[i] = registerMessage(kGameMessageNames[i]);
        m.instance = registerMessage(kAppInstanceMessageName);
        m.updateStatus = registerMessage(kUpdateStatusMessageName);
        m.lightControlOut = registerMessage(kLightControlOutMessageName);
        m.lightControlIn = registerMessage(kLightControlInMessageName);
        m.workToolExport = registerMessage(kWorkToolExportMessageName);
        m.colorChannel = registerMessage(kColorChannelMessageName);
        return m;
    }();
    return messages;
}

} // namespace orvid::platform
