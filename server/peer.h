// One client connection as the room and presence code sees it: something to send frames to.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/net/protocol/codec.h"

namespace tarn::server {

using Frame = std::shared_ptr<const std::string>;
using Clock = std::chrono::steady_clock;

class Peer {
 public:
  virtual ~Peer() = default;
  // Queues a frame; safe from any thread, and frames queued from one thread keep their order.
  // A relayed call passes the time it was read, for the latency histogram.
  virtual void Send(Frame frame, Clock::time_point relayStart = {}) = 0;
  // Queues a frame that replaces the unsent one of the same key: where only the latest counts
  // (a user's status), a reader that falls behind gets that, however many were sent.
  virtual void SendLatest(Frame frame, Frame key) = 0;
  // Sends bye with the code, then closes; safe from any thread.
  virtual void Close(net::protocol::ErrorCode code) = 0;
  virtual uint64_t Id() const = 0;
  // Runs work on the connection's thread, where its handler lives.
  virtual void Post(std::function<void()> work) = 0;
  // The same after a delay.
  virtual void PostAfter(Clock::duration delay, std::function<void()> work) = 0;
};

template <class Message>
Frame MakeFrame(const Message& message) {
  return std::make_shared<const std::string>(net::protocol::Encode(message));
}

}  // namespace tarn::server
