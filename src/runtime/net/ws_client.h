// One WebSocket connection at a time on a private I/O thread. The main thread sends and polls;
// the I/O thread connects, reads and writes, and queues what happened for the next Poll(). A
// frame over the protocol's size ends the connection. Beast stays inside the .cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarn::net {

struct WsEvent {
  enum class Kind { Opened, Message, Closed };
  Kind kind = Kind::Message;
  std::string text;     // the frame, or why the connection closed
  bool opened = false;  // for Closed: whether the connection had opened before
};

class WsClient {
 public:
  // What the main thread has not taken yet, counting each event's text and bookkeeping; it takes
  // nothing while the app is in the background. The longest background time (90 s) of a peer at
  // the server's sustained rate (30 calls a second of a few hundred bytes) stays under 1 MiB.
  static constexpr std::size_t kMaxWaitingEventBytes = std::size_t{2} << 20;
  // Frames waiting to be written, beyond what the kernel buffers hold. The server takes a burst
  // of 60 before it limits the rate, so four times that means it has stopped reading.
  static constexpr std::size_t kMaxWaitingSends = 256;

  // waker, when set, is called from the I/O thread whenever an event is queued.
  explicit WsClient(std::function<void()> waker = {});
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  // Drops any current connection silently, then connects to url ("ws://host:port[/prefix]")
  // followed by path. Opened or Closed follows.
  void Connect(const std::string& url, const std::string& path);
  // Queued after the frames sent before; dropped when no connection is open.
  void Send(std::string text);
  // Closes the connection; a Closed event follows unless none was open.
  void Close(std::string reason);
  // Closes the connection after delay unless CancelDrop() comes first (the background time).
  void DropAfter(std::chrono::milliseconds delay, std::string reason);
  void CancelDrop();

  // Moves every event queued since the last call into out (appending). A server that sends more
  // than the main thread takes, or stops taking what is sent to it, is dropped (Closed says so).
  void Poll(std::vector<WsEvent>& out);

  // Drops the connection without a Closed event and joins the I/O thread for good: nothing is
  // queued or woken afterwards, and every later call does nothing.
  void Stop();

 private:
  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace tarn::net
