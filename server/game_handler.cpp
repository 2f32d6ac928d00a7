// The /game path: the hello with the application version, the lobby, and room requests handed
// to the room directory with this connection's seat. On a node of a cluster, a room of another
// node is found through the cluster and the client is sent there.
#include <functional>
#include <utility>
#include <variant>

#include "backoff.h"
#include "cluster.h"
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

  void OnClosed() override {
    closed_ = true;
    LeaveSeat(Clock::now());
  }

  bool Greeted() const override { return greeted_; }

 private:
  using PeerPtr = std::shared_ptr<Peer>;

  int Online() const { return int(ServerMetrics().Connections(Path::Game)); }

  void Handle(const PeerPtr& peer, const protocol::GameHello& m, Clock::time_point) {
    if (greeted_) return Refuse(*peer, ErrorCode::BadMessage, "hello twice");
    if (m.revision < protocol::kOldestProtocolRevision ||
        m.revision > protocol::kProtocolRevision) {
      Refuse(*peer, ErrorCode::RevisionMismatch);
      return peer->Close(ErrorCode::RevisionMismatch);
    }
    greeted_ = true;
    revision_ = m.revision;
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
    // A client that cannot follow a redirect meets the players of this node only.
    if (context_.cluster && CanRedirect()) {
      if (auto error = Precheck(protocol::JoinOp::Random, readAt))
        return Answer(peer, protocol::JoinOp::Random, error);
      return TakeOpen(peer, kTakeOpenAttempts);
    }
    Joined(peer, protocol::JoinOp::Random, readAt,
           [&] { return context_.rooms.JoinRandom(version_, peer, props_, seat_); });
  }

  void Handle(const PeerPtr& peer, const protocol::CreateRoom& m, Clock::time_point readAt) {
    if (context_.cluster && context_.rooms.ValidName(m.name) &&
        !context_.rooms.Has(version_, m.name)) {
      if (auto error = Precheck(protocol::JoinOp::Create, readAt))
        return Answer(peer, protocol::JoinOp::Create, error);
      return ClaimAndCreate(peer, m);
    }
    Joined(peer, protocol::JoinOp::Create, readAt,
           [&] { return context_.rooms.Create(version_, m, peer, props_, seat_); });
  }

  void Handle(const PeerPtr& peer, const protocol::JoinRoom& m, Clock::time_point readAt) {
    const protocol::JoinOp op = protocol::JoinOp::Room;
    if (auto error = Precheck(op, readAt)) return Answer(peer, op, error);
    auto error = context_.rooms.Join(version_, m.name, peer, props_, seat_);
    if (error == ErrorCode::NotFound && context_.cluster) return Locate(peer, m.name);
    Count(op, readAt, error);
    Answer(peer, op, error);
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
    std::optional<ErrorCode> error = Precheck(op, now);
    if (!error) {
      error = join();
      Count(op, now, error);
    }
    Answer(peer, op, error);
  }

  // Why a room request is refused before any room is looked at.
  std::optional<ErrorCode> Precheck(protocol::JoinOp op, Clock::time_point now) {
    if (seat_ || pending_) return ErrorCode::InRoom;
    if (MayTryName(op, now)) return std::nullopt;
    ServerMetrics().Dropped(Drop::NameGuess);
    return ErrorCode::RateLimited;
  }

  // A name out of range is refused before any room is looked at: it tells nothing.
  void Count(protocol::JoinOp op, Clock::time_point now, std::optional<ErrorCode> error) {
    if (error && error != ErrorCode::BadName &&
        (op == protocol::JoinOp::Room || error == ErrorCode::NameTaken))
      Missed(op == protocol::JoinOp::Room, now);
  }

  void Answer(const PeerPtr& peer, protocol::JoinOp op, std::optional<ErrorCode> error) {
    if (error) {
      // A client of the first revision knows no "unavailable": it reads "busy".
      if (error == ErrorCode::Unavailable && !CanRedirect()) error = ErrorCode::Busy;
      ServerMetrics().ErrorSent(*error);
      return peer->Send(MakeFrame(protocol::JoinFailed{op, *error}));
    }
    Log(LogLevel::Debug, "room.join")("conn", peer->Id())("actor", seat_.actor);
  }

  // ---- on a node of a cluster

  bool CanRedirect() const { return revision_ >= protocol::kRedirectRevision; }

  // The cluster answers on its own thread: the rest runs on this connection's.
  template <class Work>
  static auto Back(const PeerPtr& peer, Work work) {
    return [peer, work = std::move(work)](auto... args) {
      peer->Post([work, args...] { work(args...); });
    };
  }

  void SendRedirect(const PeerPtr& peer, const Cluster::Place& place) {
    ServerMetrics().Redirected();
    Log(LogLevel::Debug, "room.redirect")("conn", peer->Id())("room", place.name)("url", place.url);
    peer->Send(MakeFrame(protocol::Redirect{place.url, place.name}));
  }

  // Join-random takes the oldest open room of any node; one of this node is entered here, one
  // of another node is where the client is sent. With Redis away this node's rooms still meet.
  void TakeOpen(const PeerPtr& peer, int attempts) {
    pending_ = true;
    context_.cluster->TakeOpen(
        version_, Back(peer, [this, peer, attempts](Cluster::Answer answer, Cluster::Place place) {
          pending_ = false;
          if (closed_) return;
          const auto op = protocol::JoinOp::Random;
          if (answer == Cluster::Answer::Down)
            return Answer(peer, op, context_.rooms.JoinRandom(version_, peer, props_, seat_));
          if (answer == Cluster::Answer::No) return Answer(peer, op, ErrorCode::NoMatch);
          if (!place.here) return SendRedirect(peer, place);
          // Filled or gone since it was listed: the next one.
          if (context_.rooms.Join(version_, place.name, peer, props_, seat_)) {
            if (attempts > 1) return TakeOpen(peer, attempts - 1);
            return Answer(peer, op, ErrorCode::NoMatch);
          }
          Answer(peer, op, std::nullopt);
        }));
  }

  // A name free here must be free on every node before the room is made.
  void ClaimAndCreate(const PeerPtr& peer, const protocol::CreateRoom& request) {
    pending_ = true;
    context_.cluster->ClaimName(
        version_, request.name, Back(peer, [this, peer, request](Cluster::Answer answer) {
          pending_ = false;
          const auto op = protocol::JoinOp::Create;
          if (closed_) {
            if (answer == Cluster::Answer::Yes && !context_.rooms.Has(version_, request.name))
              context_.cluster->ReleaseName(version_, request.name);
            return;
          }
          if (answer == Cluster::Answer::Down) return Answer(peer, op, ErrorCode::Unavailable);
          std::optional<ErrorCode> error = ErrorCode::NameTaken;
          if (answer == Cluster::Answer::Yes)
            error = context_.rooms.Create(version_, request, peer, props_, seat_);
          Count(op, Clock::now(), error);
          Answer(peer, op, error);
        }));
  }

  // A name that no room here has may be a room of another node.
  void Locate(const PeerPtr& peer, const std::string& name) {
    pending_ = true;
    context_.cluster->Locate(version_, name,
                             Back(peer, [this, peer](Cluster::Answer answer, Cluster::Place place) {
                               pending_ = false;
                               if (closed_) return;
                               const auto op = protocol::JoinOp::Room;
                               // Nothing was learnt of the name: not a miss.
                               if (answer == Cluster::Answer::Down)
                                 return Answer(peer, op, ErrorCode::Unavailable);
                               if (answer == Cluster::Answer::Yes && !place.here && CanRedirect())
                                 return SendRedirect(peer, place);
                               Count(op, Clock::now(), ErrorCode::NotFound);
                               Answer(peer, op, ErrorCode::NotFound);
                             }));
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
  // Join-random's tries at rooms of this node that fill up as they are taken.
  static constexpr int kTakeOpenAttempts = 3;

  bool greeted_ = false;
  bool closed_ = false;
  bool pending_ = false;  // a room request waits for the cluster
  int revision_ = protocol::kProtocolRevision;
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
