// The WebSocket of the multiplayer and chat clients in the browser: the page's own WebSocket
// instead of Beast on an I/O thread. Its events arrive on the page's event loop (the game's
// thread), are queued with the same caps, and are taken by Poll() in the next frame.
#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/net/protocol/limits.h"
#include "runtime/net/ws_client.h"

namespace tarn::net {

class WsClient::Impl {
 public:
  explicit Impl(std::function<void()> waker) : waker_(std::move(waker)) {}
  ~Impl() { Abandon(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void Connect(const std::string& url) {
    Abandon();
    if (stopped_) return;
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.protocols = nullptr;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) return Push({WsEvent::Kind::Closed, "bad server address " + url, false});
    socket_ = socket;
    open_ = closing_ = false;
    emscripten_websocket_set_onopen_callback(socket, this, OnOpen);
    emscripten_websocket_set_onmessage_callback(socket, this, OnMessage);
    emscripten_websocket_set_onclose_callback(socket, this, OnClose);
  }

  void Send(const std::string& text) {
    if (!socket_ || !open_ || closing_) return;
    // The browser buffers what the server has not taken; past the desktop client's cap of
    // frames waiting, the server has stopped reading.
    unsigned long long waiting = 0;
    emscripten_websocket_get_buffered_amount(socket_, &waiting);
    if (waiting >= kMaxWaitingSends * protocol::kMaxFrameBytes)
      return Finish("the server stopped taking frames (" + std::to_string(waiting) +
                    " bytes waiting to be sent)");
    emscripten_websocket_send_utf8_text(socket_, text.c_str());
  }

  void Close(const std::string& reason) {
    if (!socket_ || closing_) return;
    closing_ = true;
    closeReason_ = reason;
    emscripten_websocket_close(socket_, 1000, "");
  }

  void DropAfter(std::chrono::milliseconds delay, std::string reason) {
    CancelDrop();
    dropReason_ = std::move(reason);
    // A page timer still runs while the tab is in the background, when frames do not.
    dropTimer_ = emscripten_set_timeout(
        [](void* self) {
          auto* impl = static_cast<Impl*>(self);
          impl->dropTimer_ = 0;
          impl->Close(impl->dropReason_);
        },
        static_cast<double>(delay.count()), this);
  }

  void CancelDrop() {
    if (dropTimer_) emscripten_clear_timeout(dropTimer_);
    dropTimer_ = 0;
  }

  void Poll(std::vector<WsEvent>& out) {
    for (WsEvent& event : events_) out.push_back(std::move(event));
    events_.clear();
    queuedBytes_ = 0;
  }

  void Stop() {
    Abandon();
    stopped_ = true;
    events_.clear();
  }
  bool Stopped() const { return stopped_; }

 private:
  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    auto* impl = static_cast<Impl*>(self);
    impl->open_ = true;
    impl->Push({WsEvent::Kind::Opened, {}, true});
    return EM_TRUE;
  }

  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* self) {
    auto* impl = static_cast<Impl*>(self);
    // A text frame's bytes end with the terminating zero the page adds.
    const uint32_t bytes =
        event->isText && event->numBytes > 0 ? event->numBytes - 1 : event->numBytes;
    if (bytes > protocol::kMaxFrameBytes) {
      impl->Finish("the server sent a frame over " + std::to_string(protocol::kMaxFrameBytes) +
                   " bytes");
      return EM_TRUE;
    }
    std::string text(reinterpret_cast<const char*>(event->data), bytes);
    if (impl->queuedBytes_ + sizeof(WsEvent) + text.size() > kMaxWaitingEventBytes) {
      impl->Finish("the server sent more than " + std::to_string(kMaxWaitingEventBytes >> 20) +
                   " MiB that the game has not taken yet");
      return EM_TRUE;
    }
    impl->Push({WsEvent::Kind::Message, std::move(text), true});
    return EM_TRUE;
  }

  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* self) {
    auto* impl = static_cast<Impl*>(self);
    impl->Finish(impl->open_ ? "the connection closed (code " + std::to_string(event->code) + ")"
                             : "connect: the server did not answer");
    return EM_TRUE;
  }

  void Push(WsEvent event) {
    queuedBytes_ += sizeof(WsEvent) + event.text.size();
    events_.push_back(std::move(event));
    if (waker_) waker_();
  }

  // Reports the end of the current connection once and lets go of it.
  void Finish(const std::string& error) {
    if (!socket_) return;
    const bool opened = open_;
    const std::string why = closing_ ? closeReason_ : error;
    Abandon();
    Push({WsEvent::Kind::Closed, why, opened});
  }

  // Drops the current connection without a word.
  void Abandon() {
    CancelDrop();
    if (!socket_) return;
    const EMSCRIPTEN_WEBSOCKET_T socket = socket_;
    socket_ = 0;
    open_ = closing_ = false;
    emscripten_websocket_close(socket, 1000, "");
    emscripten_websocket_delete(socket);  // takes its handlers off first
  }

  std::function<void()> waker_;
  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  bool open_ = false;
  bool closing_ = false;
  bool stopped_ = false;
  std::string closeReason_;
  std::string dropReason_;
  long dropTimer_ = 0;
  std::vector<WsEvent> events_;
  std::size_t queuedBytes_ = 0;
};

WsClient::WsClient(std::function<void()> waker) : impl_(std::make_shared<Impl>(std::move(waker))) {}

WsClient::~WsClient() {
  impl_->Stop();
}

void WsClient::Stop() {
  impl_->Stop();
}

void WsClient::Connect(const std::string& url, const std::string& path) {
  if (impl_->Stopped()) return;
  impl_->Connect(url + path);
}

void WsClient::Send(std::string text) {
  impl_->Send(text);
}
void WsClient::Close(std::string reason) {
  impl_->Close(reason);
}
void WsClient::DropAfter(std::chrono::milliseconds delay, std::string reason) {
  impl_->DropAfter(delay, std::move(reason));
}
void WsClient::CancelDrop() {
  impl_->CancelDrop();
}
void WsClient::Poll(std::vector<WsEvent>& out) {
  impl_->Poll(out);
}

}  // namespace tarn::net
