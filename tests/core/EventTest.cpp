/*
 * Pins down what Event guarantees when its list of subscribers changes in the middle of a raise:
 * removal leaves the others running, and an addition has to wait.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

using engine::Event;

TEST(Events, SubscribersRunInOrderAndMayUnsubscribeWhileRaised) {
    Event<int> landed;
    landed.Invoke(59);  // nobody listens: nothing happens
    std::vector<std::string> calls;
    int second = 0;
    landed.Subscribe([&](int damage) { calls.push_back("first " + std::to_string(damage)); });
    // Captured by reference, since the id exists only once Subscribe has returned.
    second = landed.Subscribe([&](int) {
        calls.push_back("second");
        landed.Unsubscribe(second);
    });
    landed.Subscribe([&](int) { calls.push_back("third"); });
    landed.Invoke(59);
    landed.Invoke(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 59", "second", "third", "first 0", "third"}));
    landed.Clear();
    EXPECT_FALSE(landed.HasSubscribers());
}

TEST(Events, ASubscriberAddedWhileRaisedWaitsForTheNextRaise) {
    Event<> jumped;
    int late = 0;
    jumped.Subscribe([&] { jumped.Subscribe([&] { ++late; }); });
    jumped.Invoke();
    EXPECT_EQ(late, 0);
    // This raise adds a second late subscriber, which has not run yet, so the count is 1.
    jumped.Invoke();
    EXPECT_EQ(late, 1);
}
