/*
 * Checks how ClaimStore ties a user id to the first secret that claims it, and keeps that tie in
 * an SQLite file. The tests pass the time into Check and Expire, so months go by without waiting.
 * Calls build on each other: a result depends on the claims and uses before it, so their order
 * matters. Two tests write to the file through sqlite3 directly to give it an older layout, then
 * let a new ClaimStore open it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "claims.h"

namespace tarn::server {
namespace {

constexpr int64_t kDay = 24 * 3600 * 1000;
// kDay is 64 bits wide, so this product, 15,552,000,000, is too; it would not fit in 32 bits.
constexpr int64_t kExpiry = 180 * kDay;
constexpr int64_t kStart = 1798000000000;  // a wall clock time in milliseconds

// Check asks this callback before it grants a free id; this one agrees, so no claim ends as
// Limited.
const auto kMayClaim = [] { return true; };

class ClaimFile : public ::testing::Test {
 protected:
  // Clears the folder first too, since a run that crashed never reached TearDown.
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Named after the running test, so tests running side by side do not share a file. It must stay
  // above path, which is built from it.
  const std::string dir = ::testing::TempDir() + "tarn-claims-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string path = dir + "/claims.sqlite";
  const std::string secret = std::string(64, 'a'), other = std::string(64, 'b');
};

TEST_F(ClaimFile, FirstSecretOwnsTheIdAcrossReopening) {
  {
    ClaimStore store(path, kExpiry);
    ASSERT_TRUE(store.Ok()) << store.OpenError();
    EXPECT_EQ(store.Check("abc123456", secret, kStart, kMayClaim), ClaimStore::Result::Claimed);
    EXPECT_EQ(store.Check("abc123456", secret, kStart, kMayClaim), ClaimStore::Result::Accepted);
    EXPECT_EQ(store.Check("abc123456", other, kStart, kMayClaim), ClaimStore::Result::Refused);
    // Ids that look like SQL are only data.
    EXPECT_EQ(store.Check("x'); DROP TABLE claims;--", other, kStart, kMayClaim),
              ClaimStore::Result::Claimed);
  }
  // The first store was closed at the end of its block, so these answers can come only from the
  // file.
  ClaimStore reopened(path, kExpiry);
  EXPECT_EQ(reopened.Check("abc123456", other, kStart, kMayClaim), ClaimStore::Result::Refused);
  EXPECT_EQ(reopened.Check("abc123456", secret, kStart, kMayClaim), ClaimStore::Result::Accepted);
  EXPECT_EQ(reopened.Check("x'); DROP TABLE claims;--", other, kStart, kMayClaim),
            ClaimStore::Result::Accepted);
}

TEST_F(ClaimFile, AClaimUnusedForTheExpiryTimeIsFreeAndAUsedOneIsKept) {
  ClaimStore store(path, kExpiry);
  ASSERT_TRUE(store.Ok()) << store.OpenError();
  ASSERT_EQ(store.Check("left00001", secret, kStart, kMayClaim), ClaimStore::Result::Claimed);
  ASSERT_EQ(store.Check("kept00001", secret, kStart, kMayClaim), ClaimStore::Result::Claimed);
  // Used on day 100: kept until day 280.
  ASSERT_EQ(store.Check("kept00001", secret, kStart + 100 * kDay, kMayClaim),
            ClaimStore::Result::Accepted);
  // At day 181 left00001 has been unused for 181 days, past the 180 allowed, but kept00001 for
  // only 81.
  const int64_t later = kStart + 181 * kDay;
  EXPECT_EQ(store.Check("kept00001", other, later, kMayClaim), ClaimStore::Result::Refused);
  // Nobody has said hello as left00001 for 181 days: the next secret owns it, the first no more.
  EXPECT_EQ(store.Check("left00001", other, later, kMayClaim), ClaimStore::Result::Claimed);
  EXPECT_EQ(store.Check("left00001", secret, later, kMayClaim), ClaimStore::Result::Refused);
  // The refused attempt on day 181 did not count as a use: kept00001 still runs out at day 100 +
  // 180 = 280. left00001, claimed anew on day 181, outlives both calls, so the second removes one
  // claim.
  EXPECT_EQ(store.Expire(kStart + 279 * kDay), 0);
  EXPECT_EQ(store.Expire(kStart + 281 * kDay), 1);  // kept00001, unused since day 100
  EXPECT_EQ(store.Check("kept00001", other, kStart + 281 * kDay, kMayClaim),
            ClaimStore::Result::Claimed);
}

TEST_F(ClaimFile, OnlyAFreeIdAsksWhetherItMayBeClaimed) {
  ClaimStore store(path, kExpiry);
  ASSERT_EQ(store.Check("abc123456", secret, kStart, kMayClaim), ClaimStore::Result::Claimed);
  int asked = 0;
  const auto refuse = [&] {
    ++asked;
    return false;
  };
  // An id that has an owner is settled by the secret alone, so the callback is not reached for
  // either secret.
  EXPECT_EQ(store.Check("abc123456", secret, kStart, refuse), ClaimStore::Result::Accepted);
  EXPECT_EQ(store.Check("abc123456", other, kStart, refuse), ClaimStore::Result::Refused);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(store.Check("new123456", secret, kStart, refuse), ClaimStore::Result::Limited);
  EXPECT_EQ(asked, 1);
  // Nothing was written for the refused claim.
  EXPECT_EQ(store.Check("new123456", other, kStart, kMayClaim), ClaimStore::Result::Claimed);
}

TEST_F(ClaimFile, AFileFromBeforeExpiryKeepsItsClaimsForAWholeExpiryTime) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE claims(user_id TEXT PRIMARY KEY, salt BLOB NOT NULL,"
                     " hash BLOB NOT NULL, claimed_at INTEGER NOT NULL);"
                     "INSERT INTO claims VALUES('old123456', zeroblob(16), zeroblob(32), 1000);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  // With an expiry of one day, a claim dated by its claimed_at of 1000 would be long expired and
  // the first Check below would return Claimed.
  ClaimStore store(path, kDay);
  ASSERT_TRUE(store.Ok()) << store.OpenError();
  // Claimed long ago, but the time of its last use is unknown: it counts from the upgrade.
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  EXPECT_EQ(store.Check("old123456", other, now, kMayClaim), ClaimStore::Result::Refused);
  EXPECT_EQ(store.Check("old123456", other, now + 2 * kDay, kMayClaim),
            ClaimStore::Result::Claimed);
}

TEST_F(ClaimFile, IdsThatLookAlikeAreOneClaim) {
  ClaimStore store(path, kExpiry);
  ASSERT_EQ(store.Check("cop123456", secret, kStart, kMayClaim), ClaimStore::Result::Claimed);
  // The last literal is split because a hex escape takes in every hex digit after it, and would
  // swallow 123456.
  for (const char* lookAlike : {"COP123456", "c0p123456",
                                "\xD1\x81\xD0\xBE\xD1\x80"
                                "123456"}) {
    EXPECT_EQ(store.Check(lookAlike, other, kStart, kMayClaim), ClaimStore::Result::Refused)
        << lookAlike;
    // Acceptance of the first secret shows that the look-alike reaches the same claim, rather than
    // being refused for its spelling.
    EXPECT_EQ(store.Check(lookAlike, secret, kStart, kMayClaim), ClaimStore::Result::Accepted)
        << lookAlike;
  }
  EXPECT_EQ(store.Check("cop123457", other, kStart, kMayClaim), ClaimStore::Result::Claimed);
}

TEST_F(ClaimFile, ClaimsKeptUnderTheirExactIdsMoveToTheirKeys) {
  {
    ClaimStore store(path, kExpiry);
    ASSERT_EQ(store.Check("allce123456", secret, kStart, kMayClaim), ClaimStore::Result::Claimed);
  }
  // As a file from before keys holds it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Only the id and the version are rewritten. The salt and hash stay as the store made them, so
  // the owner's secret can still match after the move.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE claims SET user_id = 'Alice123456'; PRAGMA user_version = 0;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ClaimStore store(path, kExpiry);
  // This is the first Check after opening, so the old row must already be found under its key
  // without its owner's help.
  EXPECT_EQ(store.Check("alice123456", other, kStart, kMayClaim), ClaimStore::Result::Refused)
      << "a look-alike of the old claim, before its owner came back";
  EXPECT_EQ(store.Check("Alice123456", secret, kStart, kMayClaim), ClaimStore::Result::Accepted);
  EXPECT_EQ(store.Check("alice123456", other, kStart, kMayClaim), ClaimStore::Result::Refused);
}

TEST(ClaimStore, AnUnwritablePlaceIsReportedWithItsPathAndCause) {
  ClaimStore store("/nonexistent-folder/claims.sqlite", kExpiry);
  EXPECT_FALSE(store.Ok());
  EXPECT_NE(store.OpenError().find("/nonexistent-folder/claims.sqlite: "), std::string::npos)
      << store.OpenError();
  EXPECT_NE(store.OpenError().find("No such file or directory"), std::string::npos)
      << store.OpenError();
  // A store that could not open answers Failed, which callers can tell apart from a wrong secret.
  EXPECT_EQ(store.Check("abc123456", std::string(64, 'a'), kStart, kMayClaim),
            ClaimStore::Result::Failed);
}

}  // namespace
}  // namespace tarn::server
