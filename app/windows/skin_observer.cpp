/*
 * Keeps the program's single list of skin receivers, without owning them, and hands each skin
 * change to them in registration order; WriteSkinChoice stores a choice in main.ini.
 */
#include "app/windows/skin_observer.h"

#include "profiles/data_folders.h"
#include "profiles/profile_ini.h"

#include <algorithm>

namespace orvid {

ObserverImpl& ObserverImpl::Instance()
{
    static ObserverImpl observer;
    return observer;
}

void ObserverImpl::AddReceiver(ReceiverImpl* receiver)
{
    // Null and already-registered receivers are ignored, so each receiver is told once per
    // broadcast.
    if (receiver && std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end())
        receivers_.push_back(receiver);
}

void ObserverImpl::RemoveReceiver(ReceiverImpl* receiver)
{
    receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), receiver), receivers_.end());
}

int ObserverImpl::Broadcast(const SkinChangedParam& param)
{
    int took = 0;
    // A receiver may leave while it is told: walk a copy.
    const std::vector<ReceiverImpl*> receivers = receivers_;
    for (ReceiverImpl* receiver : receivers) {
        // A receiver removed during the walk, for example by an earlier receiver, is skipped.
        if (std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end() && receiver->Receive(param))
            ++took;
    }
    return took;
}

bool WriteSkinChoice(bool chosen, const QString& image)
{
    const QString path = UserDataFolder() + QStringLiteral("main.ini");
    // FLAGS is written first; if that fails, IMAGE is not written and false is returned.
    return WriteProfileString(path, QStringLiteral("SKINIMAGE"), QStringLiteral("FLAGS"),
                              chosen ? QStringLiteral("1") : QStringLiteral("0")) &&
           WriteProfileString(path, QStringLiteral("SKINIMAGE"), QStringLiteral("IMAGE"), image);
}

} // namespace orvid
