/*
 * Makes and checks salted hashes of claim secrets. Both public functions go through Hash, so the
 * digest made at claim time and the one made at a later check feed salt and secret in the same
 * order; changing that order would invalidate every stored claim.
 */
#include "claim_secret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace tarn::server {
namespace {

constexpr int kSaltBytes = 16;

bool Hash(const std::vector<unsigned char>& salt, const std::string& secret,
          std::array<unsigned char, 32>& out) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (!context) return false;
  unsigned int length = 0;
  // The chain stops at the first failing step, and the context is freed either way.
  const bool ok = EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(context, salt.data(), salt.size()) == 1 &&
                  EVP_DigestUpdate(context, secret.data(), secret.size()) == 1 &&
                  EVP_DigestFinal_ex(context, out.data(), &length) == 1 && length == out.size();
  EVP_MD_CTX_free(context);
  return ok;
}

}  // namespace

bool MakeClaimSecret(const std::string& secret, ClaimSecret& out) {
  out.salt.assign(kSaltBytes, 0);
  return RAND_bytes(out.salt.data(), kSaltBytes) == 1 && Hash(out.salt, secret, out.hash);
}

int MatchesClaim(const std::vector<unsigned char>& salt, const std::vector<unsigned char>& hash,
                 const std::string& secret) {
  std::array<unsigned char, 32> digest{};
  // The size is checked first because the comparison below reads 32 bytes from both sides.
  if (!Hash(salt, secret, digest) || hash.size() != digest.size()) return -1;
  // Takes the same time wherever the first difference lies, unlike memcmp.
  return CRYPTO_memcmp(hash.data(), digest.data(), digest.size()) == 0 ? 1 : 0;
}

}  // namespace tarn::server
