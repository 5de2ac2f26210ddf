// Every way an installed hook ends without the program's help, and what the user's keyboard does
// afterwards.
#include "platform/x_input_codes.h"
#include "tests/hook/hook_fixture.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace orvid::test {
using namespace platform;

namespace {

constexpr std::uint8_t kScanA = 0x1E, kScanEsc = 0x01;

std::size_t keyEvents(const std::vector<xtest::ClientEvent>& events)
{
    std::size_t n = 0;
    for (const auto& e : events)
        n += e.key ? 1 : 0;
    return n;
}

// Starts this test binary as a program that records with the keyboard grabbed; returns its pid
// once it says it is ready.
pid_t startHolder(const std::string& display)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    // Runs this same test binary, whose main handles --hold-keyboard.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(self.c_str(), self.c_str(), "--hold-keyboard", display.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // Reads at most 15 bytes into a zero-filled buffer, which keeps the line terminated for the
    // string compare.
    char line[16] = {};
    const ssize_t n = ::read(out[0], line, sizeof line - 1);
    ::close(out[0]);
    return n > 0 && std::string(line).starts_with("ready") ? pid : -1;
}

} // namespace

TEST_F(HookTest, EndsByItselfAndGivesTheKeyboardBack)
{
    struct EndCase
    {
        const char* name;
        std::function<void(xtest::XInjector&)> act;
        HookEnd end;
    };
    const EndCase cases[] = {
        {"a second without input", [](xtest::XInjector&) {}, HookEnd::Idle},
        {"Escape held", [](xtest::XInjector& in) { in.key(xKey(kScanEsc), true); }, HookEnd::EscapeHeld},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first limit is the idle time and the second is the Escape hold. The Escape case gets
        // a 60 s idle limit so that only the hold can end it.
        CDeviceHook::SetLimits(c.end == HookEnd::Idle ? std::chrono::milliseconds(1000)
                                                      : std::chrono::seconds(60),
                               std::chrono::milliseconds(500));
        HookTarget target;
        ASSERT_TRUE(hook_.Install(HOOK_KBMACRO, target.handle(), true, true));
        const auto start = std::chrono::steady_clock::now();
        c.act(*inject_);
        ASSERT_TRUE(target.waitFor(1, std::chrono::seconds(5)));
        const auto took = std::chrono::steady_clock::now() - start;
        // Exactly one message, the end notice, which shows that the held Escape was not passed on
        // as a key.
        ASSERT_EQ(target.messages.size(), 1u) << "the held Escape was reported as a key";
        EXPECT_EQ(target.messages[0].message, WM_HOOK_ENDED_MSG);
        EXPECT_EQ(target.messages[0].wParam, static_cast<WParam>(c.end));
        // Lower bounds leave 100 ms of slack for idle and 50 ms for the 500 ms hold.
        EXPECT_GE(took, std::chrono::milliseconds(c.end == HookEnd::Idle ? 900 : 450));
        EXPECT_FALSE(CDeviceHook::IsInstalled());
        EXPECT_STRNE(HookEndTextKey(c.end), "");

        // The Escape release also lets the key go after the Escape case. The keyboard must then
        // reach the plain client again.
        inject_->key(xKey(kScanEsc), false);
        inject_->key(xKey(kScanA), true);
        inject_->key(xKey(kScanA), false);
        const auto events = client_->waitForEvents(3, std::chrono::seconds(5));
        EXPECT_GE(keyEvents(events), 2u) << "the keyboard did not come back";
        EXPECT_EQ(events.back().code, xKey(kScanA));
        // A fresh client, so the next case does not count this case's events.
        client_ = std::make_unique<xtest::XPlainClient>(server_->display());
    }
}

TEST_F(HookTest, EscapeThatIsNotTheChordIsRecorded)
{
    // The Escape hold is 300 ms. The second Escape is held about 600 ms, but A is pressed
    // meanwhile, so it is recorded rather than ending the hook.
    CDeviceHook::SetLimits(std::chrono::seconds(60), std::chrono::milliseconds(300));
    HookTarget target;
    ASSERT_TRUE(hook_.Install(HOOK_KBMACRO, target.handle(), true, true));
    // A tap, then Escape held with another key pressed meanwhile, longer than the hold.
    inject_->key(xKey(kScanEsc), true);
    inject_->key(xKey(kScanEsc), false, 50);
    inject_->key(xKey(kScanEsc), true, 200);
    inject_->key(xKey(kScanA), true, 100);
    inject_->key(xKey(kScanA), false);
    inject_->key(xKey(kScanEsc), false, 500);
    ASSERT_TRUE(target.waitFor(6));
    const std::pair<std::uint32_t, MessageId> expected[] = {{kScanEsc, WM_KEYDOWN}, {kScanEsc, WM_KEYUP},
                                                            {kScanEsc, WM_KEYDOWN}, {kScanA, WM_KEYDOWN},
                                                            {kScanA, WM_KEYUP},     {kScanEsc, WM_KEYUP}};
    ASSERT_EQ(target.messages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(target.messages[i].key.scanCode, expected[i].first) << i;
        EXPECT_EQ(target.messages[i].wParam, expected[i].second) << i;
    }
    // The first press keeps its own time, although it was handed over after the release.
    EXPECT_GE(target.messages[1].key.time - target.messages[0].key.time + 5, 50u);
    EXPECT_TRUE(CDeviceHook::IsInstalled());
}

TEST_F(HookTest, EndsWhenTheDisplayIsLost)
{
    xtest::XvfbServer own;
    ASSERT_TRUE(own.start());
    ::setenv("DISPLAY", own.display().c_str(), 1);
    HookTarget target;
    ASSERT_TRUE(hook_.Install(HOOK_KBMACRO, target.handle(), true, true));
    own.stop();
    ASSERT_TRUE(target.waitFor(1));
    EXPECT_EQ(target.messages[0].message, WM_HOOK_ENDED_MSG);
    EXPECT_EQ(target.messages[0].wParam, static_cast<WParam>(HookEnd::DisplayLost));
    EXPECT_FALSE(CDeviceHook::IsInstalled());
}

TEST_F(HookTest, KillingTheProgramThatHoldsTheKeyboardFreesIt)
{
    const pid_t holder = startHolder(server_->display());
    ASSERT_GT(holder, 0);
    inject_->key(xKey(kScanA), true);
    inject_->key(xKey(kScanA), false);
    // The holder's grab takes the keys, so the plain client receives none.
    EXPECT_EQ(keyEvents(client_->pendingEvents()), 0u) << "the holder did not hold the keyboard";

    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    inject_->key(xKey(kScanA), true);
    inject_->key(xKey(kScanA), false);
    const auto events = client_->waitForEvents(2, std::chrono::seconds(5));
    EXPECT_EQ(keyEvents(events), 2u);
}

} // namespace orvid::test
