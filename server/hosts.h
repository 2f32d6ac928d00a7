// What the server remembers per client address, so that one host cannot take every seat, guess
// hidden room names or squat chat ids with many connections: its open connections, its misses
// by room name, and its new chat id claims; and the misses by name of all hosts together.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "backoff.h"
#include "config.h"
#include "rate_limiter.h"

namespace tarn::server {

// An IPv4 address, or the /64 network of an IPv6 one (what one household is given).
std::string HostKeyOf(const boost::asio::ip::address& address);

class HostTable;

// One connection's place in its host's count, given back when it is destroyed.
class HostSlot {
 public:
  HostSlot(HostTable& table, std::string host) : table_(&table), host_(std::move(host)) {}
  HostSlot(HostSlot&& other) noexcept
      : table_(std::exchange(other.table_, nullptr)), host_(std::move(other.host_)) {}
  HostSlot& operator=(HostSlot&&) = delete;
  ~HostSlot();
  const std::string& Host() const { return host_; }

 private:
  HostTable* table_;
  std::string host_;
};

class HostTable {
 public:
  using Clock = std::chrono::steady_clock;

  explicit HostTable(const Config& config);

  // A slot for one more connection, or nothing when the host has its maximum.
  std::optional<HostSlot> Admit(const std::string& host);

  // Whether a request by name may be tried now; a join also needs the total to have room.
  bool MayTryName(const std::string& host, Clock::time_point now, bool join);
  // A request by name found no room (or told that the name is free).
  void NameMissed(const std::string& host, Clock::time_point now, bool join);

  // Takes one of the host's new chat id claims, if it has one left this minute.
  bool TakeClaim(const std::string& host, Clock::time_point now);

 private:
  friend class HostSlot;
  struct Record {
    explicit Record(double claimsPerMinute) : claims(claimsPerMinute / 60, claimsPerMinute) {}
    std::size_t connections = 0;
    Backoff misses;
    RateLimiter claims;
    Clock::time_point lastUsed{};
  };

  Record& Find(const std::string& host, Clock::time_point now);
  void Release(const std::string& host);
  // Forgets hosts without connections that have nothing left worth remembering.
  void Sweep(Clock::time_point now);

  const std::size_t maxConnections_;
  const double claimsPerMinute_;
  const BackoffRule rule_;
  const Clock::duration memory_;  // how long an idle host is remembered
  std::mutex mutex_;
  std::unordered_map<std::string, Record> records_;
  RateLimiter totalMisses_;
  Clock::time_point lastSweep_{};
};

}  // namespace tarn::server
