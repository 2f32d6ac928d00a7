/*
 * Keeps a record per client address with its open connections, its misses by name and its claims,
 * and decides from it whether that address may go on. Admit counts a connection and returns a
 * HostSlot, whose destructor gives the place back through Release. One mutex guards the records
 * and the shared miss total. Find and Sweep don't lock, so their callers must already hold it.
 */
#include "hosts.h"

#include <boost/asio/ip/address_v6.hpp>

namespace tarn::server {

std::string HostKeyOf(const boost::asio::ip::address& address) {
  if (address.is_v4()) return address.to_v4().to_string();
  const auto v6 = address.to_v6();
  // Without this step all mapped IPv4 clients would share one key, since the first eight bytes of
  // such addresses are zero.
  if (v6.is_v4_mapped())
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
  auto bytes = v6.to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

HostSlot::~HostSlot() {
  // A slot that was moved from has a null table, so a place is given back once.
  if (table_) table_->Release(host_);
}

HostTable::HostTable(const Config& config)
    : maxConnections_(config.maxConnectionsPerHost),
      claimsPerMinute_(config.claimsPerHostPerMinute),
      rule_{config.joinMissesPerHost, std::chrono::milliseconds(config.joinDelayMs),
            std::chrono::milliseconds(config.joinDelayMaxMs),
            std::chrono::milliseconds(config.joinForgiveMs)},
      // Long enough for misses to be forgiven and a minute's claims to come back.
      memory_(
          std::max<Clock::duration>(rule_.forgiveAfter + rule_.maxDelay, std::chrono::minutes(1))),
      totalMisses_(config.joinMissesPerSecond, 5 * config.joinMissesPerSecond) {}

HostTable::Record& HostTable::Find(const std::string& host, Clock::time_point now) {
  // Sweeping comes before the lookup, so it can't erase the record whose reference is returned.
  Sweep(now);
  Record& record = records_.try_emplace(host, claimsPerMinute_).first->second;
  record.lastUsed = now;
  return record;
}

void HostTable::Sweep(Clock::time_point now) {
  if (now - lastSweep_ < std::chrono::seconds(10)) return;
  lastSweep_ = now;
  std::erase_if(records_, [&](const auto& entry) {
    // A record with open connections has to stay, or its count would restart at zero.
    return entry.second.connections == 0 && now - entry.second.lastUsed > memory_;
  });
}

std::optional<HostSlot> HostTable::Admit(const std::string& host) {
  std::lock_guard lock(mutex_);
  Record& record = Find(host, Clock::now());
  if (record.connections >= maxConnections_) return std::nullopt;
  ++record.connections;
  return HostSlot(*this, host);
}

void HostTable::Release(const std::string& host) {
  std::lock_guard lock(mutex_);
  auto it = records_.find(host);
  if (it != records_.end() && it->second.connections > 0) --it->second.connections;
}

// Only asks; the miss is charged by NameMissed once the attempt has failed.
bool HostTable::MayTryName(const std::string& host, Clock::time_point now, bool join) {
  std::lock_guard lock(mutex_);
  if (Find(host, now).misses.Blocked(now)) return false;
  return !join || totalMisses_.Ready(now);
}

void HostTable::NameMissed(const std::string& host, Clock::time_point now, bool join) {
  std::lock_guard lock(mutex_);
  Find(host, now).misses.Miss(now, rule_);
  if (join) totalMisses_.Charge(now);
}

bool HostTable::TakeClaim(const std::string& host, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  return Find(host, now).claims.Allow(now);
}

}  // namespace tarn::server
