// The one form a chat id's claim is kept in, by every store: a random salt and
// SHA-256(salt || secret), never the secret.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarn::server {

struct ClaimSecret {
  std::vector<unsigned char> salt;
  std::array<unsigned char, 32> hash{};
};

// A fresh salt and the secret's hash with it; false when the system has no randomness.
bool MakeClaimSecret(const std::string& secret, ClaimSecret& out);
// 1 when secret is the one the salt and hash were made from, 0 when not, -1 on a failure (a
// stored hash of the wrong size, or no digest).
int MatchesClaim(const std::vector<unsigned char>& salt, const std::vector<unsigned char>& hash,
                 const std::string& secret);

}  // namespace tarn::server
