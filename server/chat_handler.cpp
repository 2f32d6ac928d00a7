// The /chat path: the hello that claims or proves a user id, then channels, friends, statuses
// and private messages, all stamped with that user id.
#include <variant>

#include "handler.h"
#include "log.h"
#include "metrics.h"

namespace tarn::server {
namespace {

namespace protocol = net::protocol;
using protocol::ErrorCode;

class ChatHandler final : public Handler {
 public:
  ChatHandler(ServerContext& context, std::weak_ptr<Peer> self)
      : context_(context), self_(std::move(self)) {}

  void OnFrame(std::string_view frame, Clock::time_point) override {
    auto peer = self_.lock();
    if (!peer) return;
    auto decoded = protocol::Decode<protocol::ChatRequest>(frame);
    if (!decoded.message) {
      Refuse(*peer, decoded.error, decoded.detail);
      if (!greeted_) peer->Close(ErrorCode::HelloFirst);
      return;
    }
    if (!greeted_ && !std::holds_alternative<protocol::ChatHello>(*decoded.message)) {
      Refuse(*peer, ErrorCode::HelloFirst);
      peer->Close(ErrorCode::HelloFirst);
      return;
    }
    std::visit([&](auto& message) { Handle(peer, message); }, *decoded.message);
  }

  void OnClosed() override {
    if (greeted_) context_.presence.Logout(user_, identity_);
    greeted_ = false;
  }

  bool Greeted() const override { return greeted_; }

 private:
  using PeerPtr = std::shared_ptr<Peer>;

  void Reject(const PeerPtr& peer, ErrorCode code) {
    Refuse(*peer, code);
    peer->Close(code);
  }

  void Handle(const PeerPtr& peer, const protocol::ChatHello& m) {
    if (greeted_) return Refuse(*peer, ErrorCode::BadMessage, "hello twice");
    if (m.revision != protocol::kProtocolRevision) return Reject(peer, ErrorCode::RevisionMismatch);
    if (!context_.config.chatAppId.empty() && m.appId != context_.config.chatAppId)
      return Reject(peer, ErrorCode::BadApp);
    switch (context_.claims.Check(m.userId, m.secret)) {
      case ClaimStore::Result::Refused:
        Log(LogLevel::Warn, "chat.refused")("conn", peer->Id())("user", m.userId);
        return Reject(peer, ErrorCode::BadSecret);
      case ClaimStore::Result::Failed:
        Log(LogLevel::Error, "chat.claims_failed")("conn", peer->Id())("user", m.userId);
        return Reject(peer, ErrorCode::Busy);
      case ClaimStore::Result::Claimed:
        Log(LogLevel::Info, "chat.claimed")("conn", peer->Id())("user", m.userId);
        break;
      case ClaimStore::Result::Accepted:
        break;
    }
    greeted_ = true;
    user_ = m.userId;
    identity_ = peer.get();
    if (auto older = context_.presence.Login(user_, peer)) older->Close(ErrorCode::Replaced);
    Log(LogLevel::Debug, "chat.hello")("conn", peer->Id())("user", user_)("region", m.region)(
        "version", m.appVersion);
    peer->Send(MakeFrame(protocol::ChatWelcome{user_, int(context_.presence.Online())}));
  }

  void Handle(const PeerPtr& peer, const protocol::Subscribe& m) {
    auto joined = context_.presence.Subscribe(user_, m.channels);
    const bool allJoined = joined.size() == m.channels.size();
    peer->Send(MakeFrame(protocol::Subscribed{std::move(joined)}));
    if (!allJoined) Refuse(*peer, ErrorCode::Full, "a channel is full or too many are joined");
  }

  void Handle(const PeerPtr& peer, const protocol::Unsubscribe& m) {
    peer->Send(MakeFrame(protocol::Unsubscribed{context_.presence.Unsubscribe(user_, m.channels)}));
  }

  void Handle(const PeerPtr& peer, const protocol::Publish& m) {
    if (!context_.presence.Publish(user_, m.channel, m.message))
      Refuse(*peer, ErrorCode::NotSubscribed);
  }

  void Handle(const PeerPtr&, const protocol::AddFriends& m) {
    context_.presence.AddFriends(user_, m.users);
  }

  void Handle(const PeerPtr&, const protocol::SetStatus& m) {
    context_.presence.SetStatus(user_, m.status, m.message ? &*m.message : nullptr);
  }

  void Handle(const PeerPtr&, const protocol::PrivateSend& m) {
    context_.presence.SendPrivate(user_, m.to, m.message);
  }

  void Handle(const PeerPtr& peer, const protocol::Ping& m) {
    peer->Send(MakeFrame(protocol::Pong{m.n, int(context_.presence.Online())}));
  }

  ServerContext& context_;
  std::weak_ptr<Peer> self_;
  const Peer* identity_ = nullptr;
  bool greeted_ = false;
  std::string user_;
};

}  // namespace

std::unique_ptr<Handler> MakeChatHandler(ServerContext& context, std::weak_ptr<Peer> self) {
  return std::make_unique<ChatHandler>(context, std::move(self));
}

}  // namespace tarn::server
