// The protocol side of one WebSocket connection: frames in, frames out through its Peer. Runs
// on the connection's strand, one frame at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "context.h"
#include "peer.h"

namespace tarn::server {

class Handler {
 public:
  virtual ~Handler() = default;
  virtual void OnFrame(std::string_view frame, Clock::time_point readAt) = 0;
  // The connection has ended, for whatever reason; runs once.
  virtual void OnClosed() = 0;
  // The hello was accepted.
  virtual bool Greeted() const = 0;
};

// host: the client's address as the host table knows it.
std::unique_ptr<Handler> MakeGameHandler(ServerContext& context, std::weak_ptr<Peer> self,
                                         const std::string& host);
std::unique_ptr<Handler> MakeChatHandler(ServerContext& context, std::weak_ptr<Peer> self,
                                         const std::string& host);

// Answers a refused request with an error message (and counts it).
void Refuse(Peer& peer, net::protocol::ErrorCode code, std::string detail = {});

}  // namespace tarn::server
