// The skin change: a background colour or picture chosen in the skin popup, handed to every
// registered receiver (the main window applies it to its "root").
#pragma once

#include <QRgb>
#include <QString>

#include <vector>

namespace orvid {

struct SkinChangedParam
{
    bool colour = false; // true: bkcolor is the background; false: bgimage is
    QRgb bkcolor = 0;
    QString bgimage; // a picture of the skin folder ("common/background.png") or a file's path
};

class ReceiverImpl
{
public:
    virtual ~ReceiverImpl() = default;
    // Returns true when the receiver took the change.
    virtual bool Receive(SkinChangedParam param) = 0;
};

// The one observer of the program; it does not own its receivers, which leave it when they go.
class ObserverImpl
{
public:
    static ObserverImpl& Instance();
    void AddReceiver(ReceiverImpl* receiver);
    void RemoveReceiver(ReceiverImpl* receiver);
    // Hands a copy of the change to each receiver, in the order they registered. Returns how many
    // took it.
    int Broadcast(const SkinChangedParam& param);

private:
    std::vector<ReceiverImpl*> receivers_;
};

// main.ini of the user data folder, section "SKINIMAGE": FLAGS ("1" a picture was chosen, "0" the
// default restored) and IMAGE. False when the file could not be written.
bool WriteSkinChoice(bool chosen, const QString& image);

} // namespace orvid
