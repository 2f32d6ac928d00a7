// The per-address limits, with time stepped by the test.
#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include "backoff.h"
#include "hosts.h"
#include "rate_limiter.h"

namespace tarn::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Backoff, FreeMissesThenADoublingDelayUpToTheCapThenForgiveness) {
  // Two free misses, a first delay of 100 ms, a cap of 350 ms, and forgiveness after 10 s. The
  // fifth miss would double 200 to 400 ms and is cut to 350.
  const BackoffRule rule{2, 100ms, 350ms, 10s};
  Backoff backoff;
  const auto t0 = Clock::now();
  // Miss n at the moment it is allowed; the block it earns, in ms (0: none).
  const struct {
    Clock::duration at;
    Clock::duration blocked;
  } misses[] = {{0ms, 0ms},     {1ms, 0ms},     {2ms, 100ms},
                {102ms, 200ms}, {302ms, 350ms}, {652ms, 350ms}};
  for (const auto& miss : misses) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(miss.at).count());
    // Each miss falls exactly when the previous block ends (102 + 200 = 302), so this also checks
    // that the end of a block is already free.
    EXPECT_FALSE(backoff.Blocked(t0 + miss.at));
    backoff.Miss(t0 + miss.at, rule);
    if (miss.blocked > 0ms) {
      EXPECT_TRUE(backoff.Blocked(t0 + miss.at + miss.blocked - 1ms));
    }
    EXPECT_FALSE(backoff.Blocked(t0 + miss.at + miss.blocked));
  }
  // Ten quiet seconds: free misses again.
  const auto later = t0 + 652ms + 10s;
  // Both misses must be free again; had the old count survived, the first would already block.
  backoff.Miss(later, rule);
  backoff.Miss(later, rule);
  EXPECT_FALSE(backoff.Blocked(later));
}

TEST(RateLimiter, ReadyAndChargeLetACostBeKnownAfterwards) {
  RateLimiter limiter(10, 2);
  const auto t0 = Clock::now();
  EXPECT_TRUE(limiter.Ready(t0));
  // Charge never refuses, so four charges on two tokens leave the balance at -2.
  for (int i = 0; i < 4; ++i) limiter.Charge(t0);  // two more than there were: a debt
  EXPECT_FALSE(limiter.Ready(t0 + 250ms));         // 2.5 tokens back, 2 owed
  // Three tokens are back and two were owed, which leaves exactly one. Ready does not spend it, so
  // the Allow below still succeeds and the next one finds nothing.
  EXPECT_TRUE(limiter.Ready(t0 + 300ms));
  EXPECT_TRUE(limiter.Allow(t0 + 300ms));
  EXPECT_FALSE(limiter.Allow(t0 + 300ms, 2));
}

TEST(HostTable, SlotsPerAddressComeBackWhenTheirConnectionsEnd) {
  Config config;
  config.maxConnectionsPerHost = 2;
  HostTable hosts(config);
  auto first = hosts.Admit("10.0.0.1");
  auto second = hosts.Admit("10.0.0.1");
  // The returned handles hold the slots, so both must stay alive for the third Admit to be
  // refused.
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(hosts.Admit("10.0.0.1"));
  // This handle is a temporary, and its slot is given back at the end of the statement.
  EXPECT_TRUE(hosts.Admit("10.0.0.2"));
  first.reset();
  EXPECT_TRUE(hosts.Admit("10.0.0.1"));
}

TEST(HostTable, ClaimsPerMinuteAndMissesPerHostAndInTotal) {
  Config config;
  config.claimsPerHostPerMinute = 3;
  config.joinMissesPerHost = 1;
  config.joinDelayMs = 1000;
  config.joinMissesPerSecond = 1;  // five at once
  HostTable hosts(config);
  const auto t0 = Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(hosts.TakeClaim("10.0.0.1", t0));
  EXPECT_FALSE(hosts.TakeClaim("10.0.0.1", t0));
  EXPECT_TRUE(hosts.TakeClaim("10.0.0.2", t0));
  // Three claims a minute refill at one every twenty seconds.
  EXPECT_TRUE(hosts.TakeClaim("10.0.0.1", t0 + 20s));  // one a twenty seconds

  hosts.NameMissed("10.0.0.1", t0, true);
  hosts.NameMissed("10.0.0.1", t0, true);
  // The first miss was free and the second earned the 1000 ms delay. Passing false leaves the
  // shared total out of the answer.
  EXPECT_FALSE(hosts.MayTryName("10.0.0.1", t0 + 999ms, false));
  EXPECT_TRUE(hosts.MayTryName("10.0.0.1", t0 + 1000ms, false));
  // Creating costs the total nothing; joining does.
  for (int i = 0; i < 3; ++i) hosts.NameMissed("10.0.0." + std::to_string(10 + i), t0, true);
  // The two misses above and these three use up the shared five, so a host with no misses of its
  // own is refused a join. One second brings one back.
  EXPECT_FALSE(hosts.MayTryName("10.0.0.20", t0, true));
  EXPECT_TRUE(hosts.MayTryName("10.0.0.20", t0, false));
  EXPECT_TRUE(hosts.MayTryName("10.0.0.20", t0 + 1s, true));
}

TEST(HostKey, OneAddressOrOneIPv6Network) {
  // An IPv4 address written in its IPv6-mapped form must give the plain IPv4 key, or one host
  // would have two allowances. Other IPv6 addresses keep only their first four groups, the /64
  // network.
  const auto key = [](const char* text) { return HostKeyOf(boost::asio::ip::make_address(text)); };
  EXPECT_EQ(key("192.0.2.7"), "192.0.2.7");
  EXPECT_EQ(key("::ffff:192.0.2.7"), "192.0.2.7");
  EXPECT_EQ(key("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(key("2001:db8:1:2:bbbb::9"), key("2001:db8:1:2:aaaa::1"));
  EXPECT_NE(key("2001:db8:1:3::1"), key("2001:db8:1:2::1"));
}

}  // namespace
}  // namespace tarn::server
