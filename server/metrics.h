// Process-wide counters and the relay latency histogram, rendered as Prometheus text.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "runtime/net/protocol/errors.h"

namespace tarn::server {

enum class Path { Game, Chat };

// Why a connection, a frame or a request was dropped or refused by the server.
enum class Drop {
  RateLimited,
  SlowConsumer,
  TooLarge,
  HandshakeTimeout,
  IdleTimeout,  // a ping went unanswered
  SlowFrame,    // a frame or message left unfinished too long
  Busy,
  HostConnections,  // the address has its maximum of connections
  NameGuess,        // a request by room name while its connection or host is slowed down
  ClaimLimit,       // a new chat user id beyond the address's claims this minute
  RefusedCalls,     // a connection whose match calls the referee kept refusing
  NoDescriptors,    // a connection closed on accept: the process was out of descriptors
  Count
};

class Metrics {
 public:
  void ConnectionOpened(Path path);
  void ConnectionClosed(Path path);
  void RoomOpened() { rooms_.fetch_add(1, std::memory_order_relaxed); }
  void RoomClosed() { rooms_.fetch_sub(1, std::memory_order_relaxed); }
  void MessageIn() { messagesIn_.fetch_add(1, std::memory_order_relaxed); }
  void MessageOut() { messagesOut_.fetch_add(1, std::memory_order_relaxed); }
  void Dropped(Drop reason);
  void ErrorSent(net::protocol::ErrorCode code);
  void ClaimsExpired(int count) { claimsExpired_.fetch_add(count, std::memory_order_relaxed); }
  // A node of a cluster: whether Redis answers, and the players sent to another node's room.
  void ClusterUp(bool up) { clusterUp_.store(up ? 1 : 0, std::memory_order_relaxed); }
  void Redirected() { redirects_.fetch_add(1, std::memory_order_relaxed); }
  // An I/O thread began to poll instead of sleeping (see Spinner).
  void Spun() { spins_.fetch_add(1, std::memory_order_relaxed); }
  // Time from reading a remote call to finishing its write to one recipient.
  void ObserveRelay(std::chrono::nanoseconds latency);

  int64_t Connections(Path path) const;
  int64_t Rooms() const { return rooms_.load(std::memory_order_relaxed); }
  std::string Render() const;

 private:
  static constexpr std::array<double, 12> kBounds = {
      0.00005, 0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25};
  std::array<std::atomic<int64_t>, 2> connections_{};
  std::atomic<int64_t> connectionsTotal_{0};
  std::atomic<int64_t> rooms_{0};
  std::atomic<int64_t> messagesIn_{0};
  std::atomic<int64_t> messagesOut_{0};
  std::array<std::atomic<int64_t>, size_t(Drop::Count)> drops_{};
  std::atomic<int64_t> claimsExpired_{0};
  std::atomic<int64_t> clusterUp_{-1};  // -1: not a node of a cluster
  std::atomic<int64_t> redirects_{0};
  std::atomic<int64_t> spins_{0};
  std::array<std::atomic<int64_t>, 32> errors_{};
  std::array<std::atomic<int64_t>, kBounds.size() + 1> buckets_{};
  std::atomic<int64_t> latencySumNs_{0};
};

Metrics& ServerMetrics();

}  // namespace tarn::server
