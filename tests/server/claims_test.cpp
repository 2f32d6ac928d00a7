#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "claims.h"

namespace tarn::server {
namespace {

TEST(ClaimStore, FirstSecretOwnsTheIdAcrossReopening) {
  const std::string dir = ::testing::TempDir() + "tarn-claims-unit";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/claims.sqlite";
  const std::string secret(64, 'a'), other(64, 'b');
  {
    ClaimStore store(path);
    ASSERT_TRUE(store.Ok()) << store.OpenError();
    EXPECT_EQ(store.Check("abc123456", secret), ClaimStore::Result::Claimed);
    EXPECT_EQ(store.Check("abc123456", secret), ClaimStore::Result::Accepted);
    EXPECT_EQ(store.Check("abc123456", other), ClaimStore::Result::Refused);
    // Ids that look like SQL are only data.
    EXPECT_EQ(store.Check("x'); DROP TABLE claims;--", other), ClaimStore::Result::Claimed);
  }
  ClaimStore reopened(path);
  EXPECT_EQ(reopened.Check("abc123456", other), ClaimStore::Result::Refused);
  EXPECT_EQ(reopened.Check("abc123456", secret), ClaimStore::Result::Accepted);
  EXPECT_EQ(reopened.Check("x'); DROP TABLE claims;--", other), ClaimStore::Result::Accepted);
  std::filesystem::remove_all(dir);
}

TEST(ClaimStore, AnUnwritablePlaceIsReportedNotIgnored) {
  ClaimStore store("/nonexistent-folder/claims.sqlite");
  EXPECT_FALSE(store.Ok());
  EXPECT_FALSE(store.OpenError().empty());
  EXPECT_EQ(store.Check("abc123456", std::string(64, 'a')), ClaimStore::Result::Failed);
}

}  // namespace
}  // namespace tarn::server
