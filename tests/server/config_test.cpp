/*
 * Checks that ParseConfig fills a Config from flags and a settings file and refuses bad input, and
 * that RateLimiter spends and refills its tokens. The configuration tests go through Parse, where
 * std::nullopt means success and a string means refusal. The limiter test counts its time points
 * forward from one start, so it never has to sleep.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "config.h"
#include "rate_limiter.h"

namespace tarn::server {
namespace {

// Takes args by value: the program name goes into a copy, so the caller's args[0] is still its
// first flag when a failure prints it.
std::optional<std::string> Parse(std::vector<const char*> args, Config& config) {
  args.insert(args.begin(), "tarn-server");
  bool help = false;
  return ParseConfig(int(args.size()), args.data(), config, help);
}

TEST(Config, FlagsOverrideTheFileWhateverTheirOrder) {
  const std::string path = ::testing::TempDir() + "tarn-server-config-test.conf";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Parse reads it.
  std::ofstream(path) << "# a comment\nport = 9000\nrate = 5\n  bind=0.0.0.0  \nspin-us = 0\n";
  Config config;
  // --rate stands before --config, so a parser that simply applied settings in order would end
  // with the file's 5.
  ASSERT_EQ(Parse({"--rate", "7", "--config", path.c_str()}, config), std::nullopt);
  EXPECT_EQ(config.port, 9000);
  EXPECT_EQ(config.ratePerSecond, 7);
  EXPECT_EQ(config.bind, "0.0.0.0");
  EXPECT_EQ(config.spinUs, 0);
  std::remove(path.c_str());
}

TEST(Config, RefusesWhatItCannotUse) {
  // Rows with several flags are meant to have one fault each: the --node-ttl-ms row has a good
  // Redis address and node URL, so only the 10 can be refused.
  const std::vector<std::vector<const char*>> bad = {
      {"--port", "70000"},
      {"--port", "12ab"},
      {"--threads"},
      {"--unknown", "1"},
      {"stray"},
      {"--log-level", "loud"},
      {"--max-message-bytes", "100000"},
      {"--spin-us", "-1"},
      {"--spin-us", "20000"},
      {"--room-name-min", "5", "--room-name-max", "4"},
      {"--redis", "redis://127.0.0.1:6379"},  // a node needs its own address for redirects
      {"--node-url", "ws://127.0.0.1:7350"},
      {"--redis", "127.0.0.1:6379", "--node-url", "ws://127.0.0.1:7350"},
      {"--redis", "redis://127.0.0.1", "--node-url", "ws://127.0.0.1:7350"},
      {"--redis", "redis://127.0.0.1:6379", "--node-url", "http://127.0.0.1:7350"},
      {"--redis", "redis://127.0.0.1:6379", "--node-url", "ws://127.0.0.1:7350", "--node-ttl-ms",
       "10"},
      {"--config", "/nonexistent/tarn.conf"}};
  for (const auto& args : bad) {
    Config config;
    EXPECT_NE(Parse(args, config), std::nullopt) << args[0];
  }
}

TEST(Config, ANodeOfAClusterIsToldWhereRedisIsAndWhereItIsReached) {
  Config config;
  ASSERT_EQ(
      Parse({"--redis", "redis://10.0.0.5:6380", "--node-url", "ws://node-b.example:7350"}, config),
      std::nullopt);
  EXPECT_EQ(config.redisHost, "10.0.0.5");
  EXPECT_EQ(config.redisPort, 6380);
  EXPECT_EQ(config.nodeUrl, "ws://node-b.example:7350");
  EXPECT_EQ(config.nodeTtlMs, 3000);
}

TEST(RateLimiter, AllowsTheBurstThenTheRate) {
  RateLimiter limiter(10, 3);
  const auto start = RateLimiter::Clock::now();
  int allowed = 0;
  for (int i = 0; i < 10; ++i) allowed += limiter.Allow(start);
  EXPECT_EQ(allowed, 3);
  // At 10 tokens a second, 50 ms bring back half a token, too little for a call; by 150 ms there
  // are one and a half.
  EXPECT_FALSE(limiter.Allow(start + std::chrono::milliseconds(50)));
  EXPECT_TRUE(limiter.Allow(start + std::chrono::milliseconds(150)));
  // Tokens never pile up beyond the burst.
  int later = 0;
  for (int i = 0; i < 10; ++i) later += limiter.Allow(start + std::chrono::seconds(100));
  EXPECT_EQ(later, 3);
}

}  // namespace
}  // namespace tarn::server
