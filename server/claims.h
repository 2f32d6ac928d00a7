// The chat user id claims: the first secret a user id connects with owns it. Only a random salt
// and SHA-256(salt || secret) are kept, in the server's own SQLite file, so restarts keep them.
#pragma once

#include <mutex>
#include <string>

struct sqlite3;

namespace tarn::server {

class ClaimStore {
 public:
  enum class Result { Accepted, Claimed, Refused, Failed };

  // Opens (or creates) the file; Ok() tells whether that worked.
  explicit ClaimStore(const std::string& path);
  ~ClaimStore();
  ClaimStore(const ClaimStore&) = delete;
  ClaimStore& operator=(const ClaimStore&) = delete;

  bool Ok() const { return db_ != nullptr; }
  const std::string& OpenError() const { return openError_; }

  // Claimed: the id was free and now belongs to this secret. Accepted: the secret matches.
  // Refused: another secret owns the id. Failed: the store could not be read or written.
  Result Check(const std::string& userId, const std::string& secret);

 private:
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string openError_;
};

}  // namespace tarn::server
