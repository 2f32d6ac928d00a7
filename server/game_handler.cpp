// The /game path: the hello with the application version, the lobby, and room requests handed
// to the room directory with this connection's seat.
#include <utility>
#include <variant>

#include "backoff.h"
#include "handler.h"
#include "log.h"
#include "metrics.h"

namespace tarn::server {
namespace {

namespace protocol = net::protocol;
using protocol::ErrorCode;

class GameHandler final : public Handler {
 public:
  GameHandler(ServerContext& context, std::weak_ptr<Peer> self, std::string host)
      : context_(context),
        self_(std::move(self)),
        host_(std::move(host)),
        missRule_{context.config.joinMissesPerConnection,
                  std::chrono::milliseconds(context.config.joinDelayMs),
                  std::chrono::milliseconds(context.config.joinDelayMaxMs),
                  std::chrono::milliseconds(context.config.joinForgiveMs)} {}

  void OnFrame(std::string_view frame, Clock::time_point readAt) override {
    auto peer = self_.lock();
    if (!peer) return;
    auto decoded = protocol::Decode<protocol::GameRequest>(frame);
    if (!decoded.message) {
      Refuse(*peer, decoded.error, decoded.detail);
      if (!greeted_) peer->Close(ErrorCode::HelloFirst);
      return;
    }
    if (!greeted_ && !std::holds_alternative<protocol::GameHello>(*decoded.message)) {
      Refuse(*peer, ErrorCode::HelloFirst);
      peer->Close(ErrorCode::HelloFirst);
      return;
    }
    std::visit([&](auto& message) { Handle(peer, message, readAt); }, *decoded.message);
  }

  void OnClosed() override { LeaveSeat(Clock::now()); }

  bool Greeted() const override { return greeted_; }

 private:
  using PeerPtr = std::shared_ptr<Peer>;

  int Online() const { return int(ServerMetrics().Connections(Path::Game)); }

  void Handle(const PeerPtr& peer, const protocol::GameHello& m, Clock::time_point) {
    if (greeted_) return Refuse(*peer, ErrorCode::BadMessage, "hello twice");
    if (m.revision != protocol::kProtocolRevision) {
      Refuse(*peer, ErrorCode::RevisionMismatch);
      return peer->Close(ErrorCode::RevisionMismatch);
    }
    greeted_ = true;
    version_ = m.appVersion;
    Log(LogLevel::Debug, "game.hello")("conn", peer->Id())("version", version_);
    peer->Send(MakeFrame(protocol::GameWelcome{Online()}));
  }

  void Handle(const PeerPtr& peer, const protocol::JoinLobby&, Clock::time_point) {
    peer->Send(MakeFrame(protocol::LobbyJoined{Online()}));
  }

  void Handle(const PeerPtr&, const protocol::SetProps& m, Clock::time_point) {
    props_ = m.props;
    if (seat_) context_.rooms.SetProps(seat_, props_);
  }

  void Handle(const PeerPtr& peer, const protocol::JoinRandom&, Clock::time_point readAt) {
    Joined(peer, protocol::JoinOp::Random, readAt,
           [&] { return context_.rooms.JoinRandom(version_, peer, props_, seat_); });
  }

  void Handle(const PeerPtr& peer, const protocol::CreateRoom& m, Clock::time_point readAt) {
    Joined(peer, protocol::JoinOp::Create, readAt,
           [&] { return context_.rooms.Create(version_, m, peer, props_, seat_); });
  }

  void Handle(const PeerPtr& peer, const protocol::JoinRoom& m, Clock::time_point readAt) {
    Joined(peer, protocol::JoinOp::Room, readAt,
           [&] { return context_.rooms.Join(version_, m.name, peer, props_, seat_); });
  }

  void Handle(const PeerPtr& peer, const protocol::LeaveRoom&, Clock::time_point readAt) {
    if (!seat_) return Refuse(*peer, ErrorCode::NotInRoom);
    LeaveSeat(readAt);
    peer->Send(MakeFrame(protocol::LeftRoom{}));
  }

  void Handle(const PeerPtr& peer, const protocol::SetRoom& m, Clock::time_point) {
    InRoom(peer, [&] { return context_.rooms.Configure(seat_, m); });
  }

  void Handle(const PeerPtr& peer, const protocol::SetHost& m, Clock::time_point) {
    InRoom(peer, [&] { return context_.rooms.SetHost(seat_, m.actor); });
  }

  void Handle(const PeerPtr& peer, const protocol::Instantiate& m, Clock::time_point) {
    InRoom(peer, [&] { return context_.rooms.Instantiate(seat_, m); });
  }

  void Handle(const PeerPtr& peer, protocol::Rpc& m, Clock::time_point readAt) {
    if (!seat_) return Refuse(*peer, ErrorCode::NotInRoom);
    const std::string method = m.method;
    const std::optional<Refusal> refusal = context_.rooms.Relay(seat_, std::move(m), readAt);
    if (!refusal) return;
    Refuse(*peer, refusal->code, std::string(refusal->why));
    if (refusal->code != ErrorCode::BadCall) return;
    Log(LogLevel::Info, "referee.refused")("conn", peer->Id())("actor", seat_.actor)(
        "method", method)("why", refusal->why);
    // An honest device never sends a call its own board would not make: this one cheats.
    if (++refusedCalls_ < context_.config.refusedCallsLimit) return;
    ServerMetrics().Dropped(Drop::RefusedCalls);
    peer->Close(ErrorCode::BadCall);
  }

  void Handle(const PeerPtr& peer, const protocol::Ping& m, Clock::time_point) {
    peer->Send(MakeFrame(protocol::Pong{m.n, Online()}));
  }

  // A hidden room's name is its only secret, so requests by name that tell whether a room is
  // there (a failed join; a create that finds the name taken, or whose room nobody else ever
  // enters) slow this connection and its host down, and failed joins count toward a limit of
  // the whole server.
  bool MayTryName(protocol::JoinOp op, Clock::time_point now) {
    if (op == protocol::JoinOp::Random) return true;
    return !misses_.Blocked(now) &&
           context_.hosts.MayTryName(host_, now, op == protocol::JoinOp::Room);
  }

  void Missed(bool join, Clock::time_point now) {
    misses_.Miss(now, missRule_);
    context_.hosts.NameMissed(host_, now, join);
  }

  void LeaveSeat(Clock::time_point now) {
    if (context_.rooms.Leave(seat_)) Missed(false, now);
    seat_ = {};
  }

  template <class Join>
  void Joined(const PeerPtr& peer, protocol::JoinOp op, Clock::time_point now, Join join) {
    std::optional<ErrorCode> error;
    if (seat_) {
      error = ErrorCode::InRoom;
    } else if (!MayTryName(op, now)) {
      ServerMetrics().Dropped(Drop::NameGuess);
      error = ErrorCode::RateLimited;
    } else {
      error = join();
      // A name out of range is refused before any room is looked at: it tells nothing.
      if (error && error != ErrorCode::BadName &&
          (op == protocol::JoinOp::Room || error == ErrorCode::NameTaken))
        Missed(op == protocol::JoinOp::Room, now);
    }
    if (error) {
      ServerMetrics().ErrorSent(*error);
      return peer->Send(MakeFrame(protocol::JoinFailed{op, *error}));
    }
    Log(LogLevel::Debug, "room.join")("conn", peer->Id())("actor", seat_.actor);
  }

  template <class Request>
  void InRoom(const PeerPtr& peer, Request request) {
    if (!seat_) return Refuse(*peer, ErrorCode::NotInRoom);
    if (auto error = request()) Refuse(*peer, *error);
  }

  ServerContext& context_;
  std::weak_ptr<Peer> self_;
  const std::string host_;
  const BackoffRule missRule_;
  Backoff misses_;
  bool greeted_ = false;
  std::string version_;
  protocol::Json props_ = protocol::Json::object();
  Seat seat_;
  int refusedCalls_ = 0;
};

}  // namespace

void Refuse(Peer& peer, net::protocol::ErrorCode code, std::string detail) {
  ServerMetrics().ErrorSent(code);
  if (detail.empty()) detail = std::string(net::protocol::CodeText(code));
  peer.Send(MakeFrame(net::protocol::Error{code, std::move(detail)}));
}

std::unique_ptr<Handler> MakeGameHandler(ServerContext& context, std::weak_ptr<Peer> self,
                                         const std::string& host) {
  return std::make_unique<GameHandler>(context, std::move(self), host);
}

}  // namespace tarn::server
