/*
 * Tests the registered-message table and the cross-thread message facility. registerMessage gives
 * one number per name inside the registered range, ignoring letter case and agreeing across
 * threads. postMessage queues a message for the thread that owns a MessageTarget, while
 * sendMessage blocks until that thread has handled it and returns the handler's result. Later
 * tests cover WM_COPYDATA sends that pass a pointer, and sends to targets that are gone, closed or
 * abandoned through an abort Event. Messages for a target on the main thread are only handled
 * while runUntil turns the Qt loop.
 */
#include "platform/message_target.h"
#include "platform/registered_messages.h"
#include "tests/platform/event_loop.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace orvid::platform;
using orvid::test::runUntil;

TEST(RegisteredMessages, OneStableNumberPerNameInTheRegisteredRange)
{
    const AppMessages& m = appMessages();
    std::set<MessageId> distinct;
    // The ten named messages from appMessages must each lie in the registered range and all
    // differ.
    for (MessageId id : {m.instance, m.updateStatus, m.lightControlOut, m.lightControlIn, m.workToolExport,
                         m.colorChannel, m.game[0], m.game[1], m.game[2], m.game[3]}) {
        EXPECT_GE(id, kFirstRegisteredMessage);
        EXPECT_LE(id, kLastRegisteredMessage);
        distinct.insert(id);
    }
    EXPECT_EQ(distinct.size(), 10u);
    // Registering again, in any letter case, gives the same number.
    EXPECT_EQ(registerMessage("Orvid Sync"), m.instance);
    EXPECT_EQ(registerMessage("orvid sync"), m.instance);
    EXPECT_EQ(registerMessage("{4695579F-999A-41D4-9FAF-EFFCE93EBF17}"), m.lightControlIn);
    EXPECT_EQ(findRegisteredMessage("Game_Death"), m.game[3]);
    EXPECT_NE(m.colorChannel, registerMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF19}"))
        << "BE19 is not BF19";
    // The two variables registered from "UWM_MOUSERBUTTONDOWN_USER_MSG" agree; the 19 names differ.
    EXPECT_EQ(m.hook[14], m.hook[15]);
    EXPECT_EQ(std::set<MessageId>(m.hook.begin(), m.hook.end()).size(), 19u);
    // An empty name registers nothing and yields 0, the same value findRegisteredMessage returns
    // for an unknown name.
    EXPECT_EQ(registerMessage(""), 0u);
    EXPECT_EQ(findRegisteredMessage("never registered"), 0u);
}

TEST(RegisteredMessages, ThreadsRegisteringTheSameNamesAgree)
{
    constexpr int kThreads = 4;
    std::vector<std::vector<MessageId>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Because 7 and 50 share no factor, (i*7+t)%50 lets each thread visit all 50 names in
            // its own order; thread 1 goes race-1, race-8, race-15 and so on.
            for (int i = 0; i < 50; ++i)
                seen[t].push_back(registerMessage("race-" + std::to_string((i * 7 + t) % 50)));
        });
    for (auto& th : threads)
        th.join();
    // Each number a thread got must equal the one stored afterwards, so no racing registration
    // gave a name a second number.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(seen[t][static_cast<std::size_t>(i)],
                      findRegisteredMessage("race-" + std::to_string((i * 7 + t) % 50)));
    std::set<MessageId> distinct;
    for (int i = 0; i < 50; ++i)
        distinct.insert(findRegisteredMessage("race-" + std::to_string(i)));
    // Fifty names give fifty distinct numbers, none of them 0.
    EXPECT_EQ(distinct.size(), 50u);
    EXPECT_EQ(distinct.count(0), 0u);
}

namespace {

// A receiver on the test's main thread that records what it handles.
struct Recorder
{
    // The mutex and the atomic count let the test thread read results while the handler runs on
    // the target's thread.
    std::mutex mutex;
    std::vector<std::pair<MessageId, WParam>> log;
    std::atomic<int> count{0};
    MessageTarget target{[this](MessageId m, WParam w, LParam l) -> LResult {
        std::lock_guard lock(mutex);
        log.emplace_back(m, w);
        ++count;
        // Returning w*10+l lets a test check that a send brings back the handler's value: WParam 3
        // and LParam 4 give 34.
        return static_cast<LResult>(w) * 10 + l;
    }};
};

} // namespace

TEST(WindowMessages, PostsAndSendsFromAWorkerAreHandledOnTheReceiverThreadInOrder)
{
    Recorder r;
    std::atomic<bool> onReceiverThread{true};
    const auto uiThread = QThread::currentThread();
    // Replaces the handler so it also records whether each call ran on the thread that created the
    // target.
    r.target.setHandler([&](MessageId m, WParam w, LParam l) -> LResult {
        onReceiverThread = onReceiverThread && QThread::currentThread() == uiThread;
        std::lock_guard lock(r.mutex);
        r.log.emplace_back(m, w);
        ++r.count;
        return static_cast<LResult>(w) * 10 + l;
    });
    SendResult sent;
    std::atomic<bool> sendReturned{false};
    std::thread worker([&] {
        postMessage(r.target.handle(), WM_USER, 1);
        postMessage(r.target.handle(), WM_USER, 2);
        // sendMessage blocks the worker until the main thread has handled message 3, so post 5
        // cannot overtake it.
        sent = sendMessage(r.target.handle(), WM_USER, 3, 4);
        sendReturned = true;
        postMessage(r.target.handle(), WM_USER, 5);
    });
    // The send can't return before the receiver's thread handled it.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(sendReturned);
    // Nothing is handled until runUntil turns the main thread's loop.
    EXPECT_TRUE(runUntil([&] { return r.count == 4; }));
    worker.join();
    EXPECT_TRUE(sent.delivered);
    EXPECT_EQ(sent.result, 34);
    EXPECT_TRUE(onReceiverThread);
    std::vector<WParam> order;
    for (auto& [m, w] : r.log)
        order.push_back(w);
    // Posts and the send are handled in the worker's order.
    EXPECT_EQ(order, (std::vector<WParam>{1, 2, 3, 5}));
}

TEST(WindowMessages, SendOnTheReceiverThreadIsDirectAndPostWaitsForTheLoop)
{
    Recorder r;
    EXPECT_TRUE(postMessage(r.target.handle(), WM_USER, 1));
    // On the target's own thread the send calls the handler at once, returning 2*10+1 = 21, while
    // the earlier post still waits for the loop.
    const SendResult s = sendMessage(r.target.handle(), WM_USER, 2, 1);
    EXPECT_TRUE(s.delivered);
    EXPECT_EQ(s.result, 21);
    ASSERT_EQ(r.count, 1) << "the send ran at once, the post is still queued";
    EXPECT_TRUE(runUntil([&] { return r.count == 2; }));
    // The queued post ran second, after the direct send.
    EXPECT_EQ(r.log[1].second, 1u);
}

TEST(WindowMessages, CopyDataTravelsByPointerDuringASend)
{
    const QByteArray block(1024, '\x5a');
    std::atomic<int> sum{0};
    MessageTarget target([&](MessageId m, WParam, LParam l) -> LResult {
        if (m != WM_COPYDATA)
            return 0;
        // LParam carries a pointer to the sender's CopyDataStruct, which lives on the worker's
        // stack while the worker is blocked in sendMessage.
        const auto* cds = reinterpret_cast<const CopyDataStruct*>(l);
        const auto* bytes = static_cast<const unsigned char*>(cds->lpData);
        int s = 0;
        for (std::uint32_t i = 0; i < cds->cbData; ++i)
            s += bytes[i];
        sum = s;
        // Returning dwData makes the send's result the COPYDATA_WORKTOOL value the worker passed,
        // which the test expects to be 5.
        return static_cast<LResult>(cds->dwData);
    });
    SendResult result;
    std::thread worker([&] {
        CopyDataStruct cds{COPYDATA_WORKTOOL, static_cast<std::uint32_t>(block.size()), block.constData()};
        result = sendMessage(target.handle(), WM_COPYDATA, 0, reinterpret_cast<LParam>(&cds));
    });
    // sum stays 0 until the main loop handles the send.
    EXPECT_TRUE(runUntil([&] { return sum != 0; }));
    worker.join();
    EXPECT_EQ(result.result, 5);
    // 1024 bytes of 0x5a sum to 1024 * 90 = 92160.
    EXPECT_EQ(sum, 1024 * 0x5a);
}

TEST(WindowMessages, SendsToAGoneOrClosingReceiverReturnUndelivered)
{
    // Gone: a stale handle finds nothing.
    WindowHandle stale;
    {
        Recorder r;
        stale = r.target.handle();
        EXPECT_TRUE(isWindow(stale));
    }
    // Once the Recorder is destroyed its handle names no window, and both post and send fail on
    // it.
    EXPECT_FALSE(isWindow(stale));
    EXPECT_FALSE(postMessage(stale, WM_USER));
    EXPECT_FALSE(sendMessage(stale, WM_USER).delivered);

    // Closing while a worker waits: the send returns, and the message is never handled later.
    Recorder r;
    // result starts as delivered, so the check below shows that the send itself reported failure.
    SendResult result{true, 0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = sendMessage(r.target.handle(), WM_USER, 7);
        done = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(done);
    // Closing the target releases the blocked worker with an undelivered result.
    r.target.close();
    worker.join();
    EXPECT_FALSE(result.delivered);
    // Turning the loop for 50ms gives a message still in the queue a chance to run; the count must
    // stay 0.
    runUntil([] { return false; }, 50ms);
    EXPECT_EQ(r.count, 0);
    // A closed target's handle also refuses posts.
    EXPECT_FALSE(postMessage(r.target.handle(), WM_USER));

    // An abort event ends a send as well.
    Recorder r2;
    Event abort(ResetMode::Manual);
    std::thread aborter([&] {
        std::this_thread::sleep_for(50ms);
        abort.set();
    });
    // When the abort event is set, after 50ms here, the send returns undelivered, even though no
    // loop has handled the message.
    std::thread sender([&] { result = sendMessage(r2.target.handle(), WM_USER, 8, 0, &abort); });
    sender.join();
    aborter.join();
    EXPECT_FALSE(result.delivered);
    runUntil([] { return false; }, 50ms);
    EXPECT_EQ(r2.count, 0) << "an abandoned send is not handled afterwards";
}
