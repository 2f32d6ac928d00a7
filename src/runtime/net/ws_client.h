// One WebSocket connection at a time on a private I/O thread. The main thread sends and polls;
// the I/O thread connects, reads and writes, and queues what happened for the next Poll().
// Beast stays inside the .cpp.
#pragma once

#include <chrono>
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

  // Moves every event queued since the last call into out (appending).
  void Poll(std::vector<WsEvent>& out);

  // Drops the connection without a Closed event and joins the I/O thread for good: nothing is
  // queued or woken afterwards, and every later call does nothing.
  void Stop();

 private:
  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace tarn::net
