// The chat user id claims: the first secret a user id connects with owns it. Only a random salt
// and SHA-256(salt || secret) are kept, in the server's own SQLite file, so restarts keep them.
// A claim not used for the expiry time is forgotten, so a squatted id comes back to its player.
// A claim is kept under the id's key (identity::IdKey), so it holds every id that looks alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;

namespace tarn::server {

// Milliseconds since the epoch: the clock of a claim's last use and of its expiry, on every node.
int64_t WallClockMs();

class ClaimStore {
 public:
  enum class Result { Accepted, Claimed, Refused, Limited, Failed };

  // Opens (or creates) the file; Ok() tells whether that worked, OpenError() what failed.
  ClaimStore(const std::string& path, int64_t expiryMs);
  ~ClaimStore();
  ClaimStore(const ClaimStore&) = delete;
  ClaimStore& operator=(const ClaimStore&) = delete;

  bool Ok() const { return db_ != nullptr; }
  // "PATH: cause", for the start-up error.
  const std::string& OpenError() const { return openError_; }

  // Claimed: the id was free (or its claim had expired) and now belongs to this secret.
  // Accepted: the secret matches. Refused: another secret owns the id. Limited: the id was free
  // but mayClaim said no. Failed: the store could not be read or written. nowMs is the wall
  // clock in milliseconds. Not thread-safe: the server calls it from one thread.
  Result Check(const std::string& userId, const std::string& secret, int64_t nowMs,
               const std::function<bool()>& mayClaim);

  // Deletes the claims that have expired; returns how many.
  int Expire(int64_t nowMs);

 private:
  const int64_t expiryMs_;
  sqlite3* db_ = nullptr;
  std::string openError_;
};

}  // namespace tarn::server
