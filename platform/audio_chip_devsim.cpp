// The simulated backend: the chip of a headset plugged into orvid-devsim, over its chip socket
// (one SOCK_SEQPACKET connection per opened chip; one JSON request, one JSON answer).
#include "platform/audio_chip_devsim.h"

#include "platform/trace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvid::platform {

namespace {

// An answer must fit in one message of this size; with SOCK_SEQPACKET a longer message is cut to
// the buffer and the rest discarded.
constexpr std::size_t kMaxAnswerBytes = 4096;

// The endpoint travels as a four-integer array in field order id, type, third, state.
QJsonArray EndpointArray(const ChipEndpoint& e)
{
    return QJsonArray{e.id, e.type, e.third, e.state};
}

} // namespace

SimulatedAudioChip::SimulatedAudioChip(int fd) : m_fd(fd) {}

SimulatedAudioChip::~SimulatedAudioChip()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::unique_ptr<SimulatedAudioChip> SimulatedAudioChip::Connect(const std::string& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit sun_path, so a path of exactly sizeof(sun_path)
    // bytes is refused.
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) {
        return nullptr;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // SOCK_SEQPACKET keeps message boundaries, so one send is one request and one recv one whole
    // answer; CLOEXEC keeps the socket out of child processes.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SimulatedAudioChip>(new SimulatedAudioChip(fd));
}

bool SimulatedAudioChip::Call(const QJsonObject& request, ChipReply* reply)
{
    *reply = ChipReply{};
    if (m_fd < 0) {
        reply->result = kChipGone;
        return false;
    }
    const QByteArray bytes = QJsonDocument(request).toJson(QJsonDocument::Compact);
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a short or failed send
    // drops the connection.
    if (::send(m_fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL) != bytes.size()) {
        Drop("send");
        reply->result = kChipGone;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kChipAnswerWait;
    char buffer[kMaxAnswerBytes];
    for (;;) {
        // The remaining time is recomputed on each pass, so an interrupted poll does not extend
        // the wait: one interrupted after 300 ms waits about 700 more.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Drop("no answer");
            reply->result = kChipGone;
            return false;
        }
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue; // the deadline check ends it
        }
        // MSG_DONTWAIT makes a wake-up without a message return EAGAIN and loop instead of
        // blocking past the deadline.
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        // Zero means the simulator closed the socket; any other receive error is treated the same.
        if (n <= 0) {
            Drop("end of file");
            reply->result = kChipGone;
            return false;
        }
        // An unparsable answer keeps the connection open and fails only this call.
        if (!ParseChipReply(buffer, static_cast<std::size_t>(n), reply)) {
            trace("声卡芯片: 模拟器的回答无法解析");
            reply->result = kChipFailed;
            return false;
        }
        return true;
    }
}

void SimulatedAudioChip::Drop(const char* why)
{
    tracef("声卡芯片: 连接结束 (%s)", why);
    ::close(m_fd);
    // Marking the descriptor closed keeps the destructor from closing it again.
    m_fd = -1;
}

int SimulatedAudioChip::Init()
{
    ChipReply reply;
    // Call's return value is not needed: the reply's result carries every outcome.
    Call(QJsonObject{{QStringLiteral("call"), QStringLiteral("init")}}, &reply);
    return reply.result;
}

int SimulatedAudioChip::CreateDeviceList()
{
    ChipReply reply;
    Call(QJsonObject{{QStringLiteral("call"), QStringLiteral("list")}}, &reply);
    return reply.result;
}

int SimulatedAudioChip::GetDeviceCount(int flow, int32_t* count)
{
    ChipReply reply;
    Call(QJsonObject{{QStringLiteral("call"), QStringLiteral("count")}, {QStringLiteral("flow"), flow}}, &reply);
    // The count is written only on success, so a failed call leaves the caller's value as it was.
    if (reply.result == kChipOk && count) {
        *count = reply.count;
    }
    return reply.result;
}

int SimulatedAudioChip::GetDeviceById(int flow, int index, ChipEndpoint* endpoint)
{
    ChipReply reply;
    Call(QJsonObject{{QStringLiteral("call"), QStringLiteral("device")},
                     {QStringLiteral("flow"), flow},
                     {QStringLiteral("index"), index}},
         &reply);
    if (reply.result == kChipOk) {
        // A successful answer without an endpoint counts as a failure, so the caller never takes a
        // default endpoint.
        if (!reply.hasEndpoint) {
            return kChipFailed;
        }
        if (endpoint) {
            *endpoint = reply.endpoint;
        }
    }
    return reply.result;
}

int SimulatedAudioChip::Property(const ChipEndpoint& endpoint, const std::string& name, ChipAccess access,
                                 ChipValue& value, const ChipChannel& channel)
{
    QJsonObject request{{QStringLiteral("call"), QStringLiteral("property")},
                        {QStringLiteral("endpoint"), EndpointArray(endpoint)},
                        {QStringLiteral("name"), QString::fromStdString(name)},
                        {QStringLiteral("set"), access == ChipAccess::Write ? 1 : 0}};
    // The channel field is sent only when the channel has values.
    if (!channel.empty()) {
        QJsonArray c;
        for (int32_t v : channel) {
            c.append(v);
        }
        request.insert(QStringLiteral("channel"), c);
    }
    if (access == ChipAccess::Write) {
        if (value.isFloat) {
            request.insert(QStringLiteral("float"), static_cast<double>(value.real));
        } else {
            request.insert(QStringLiteral("integer"), value.integer);
        }
    }
    ChipReply reply;
    Call(request, &reply);
    if (access == ChipAccess::Read) {
        // A failed read empties the text rather than leaving the caller's old value.
        value.text = reply.result == kChipOk ? reply.value : std::string();
    }
    return reply.result;
}

} // namespace orvid::platform
