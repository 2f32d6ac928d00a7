// The /chat path: the hello that claims or proves a user id, then channels, friends, statuses
// and private messages, all stamped with that user id.
#include <functional>
#include <variant>
#include <vector>

#include "cluster.h"
#include "handler.h"
#include "log.h"
#include "metrics.h"

namespace tarn::server {
namespace {

namespace protocol = net::protocol;
using protocol::ErrorCode;

// Takes one chat connection through its life: at first only a hello gets through, then its claim
// is checked elsewhere while later frames are held, then each request is carried out as user_.
// OnFrame decodes and dispatches, the hello's Handle starts the check, and Greet takes the answer
// and logs the user in. The state flags are plain members without a lock, so an answer that
// arrives on another thread must come back through Post before it touches them.
class ChatHandler final : public Handler {
 public:
  ChatHandler(ServerContext& context, std::weak_ptr<Peer> self, std::string host)
      : context_(context), self_(std::move(self)), host_(std::move(host)) {}

  void OnFrame(std::string_view frame, Clock::time_point) override {
    auto peer = self_.lock();
    if (!peer) return;
    // While the claim is checked, what follows the hello waits its turn.
    if (checking_) {
      // The seventeenth frame held during one check ends the connection, so a slow claim cannot
      // pile up frames without bound.
      if (held_.size() >= kHeldLimit) return Reject(peer, ErrorCode::RateLimited);
      // The frame is only a view, so its bytes are copied to outlast this call.
      held_.emplace_back(frame);
      return;
    }
    auto decoded = protocol::Decode<protocol::ChatRequest>(frame);
    if (!decoded.message) {
      Refuse(*peer, decoded.error, decoded.detail);
      // Before the welcome an unreadable frame costs the client its connection; afterwards it only
      // earns a refusal.
      if (!greeted_) peer->Close(ErrorCode::HelloFirst);
      return;
    }
    if (!greeted_ && !std::holds_alternative<protocol::ChatHello>(*decoded.message)) {
      Refuse(*peer, ErrorCode::HelloFirst);
      peer->Close(ErrorCode::HelloFirst);
      return;
    }
    // Overload resolution picks the Handle for the request's type, so a type added to ChatRequest
    // needs its own overload before this compiles. Thanks to the check above, every overload but
    // the hello's can rely on user_ being set.
    std::visit([&](auto& message) { Handle(peer, message); }, *decoded.message);
  }

  void OnClosed() override {
    if (greeted_) {
      // The identity goes along with the name because a connection replaced by a newer login
      // closes under the same user id. The cluster hears of the logout only when Logout returns a
      // value.
      const auto told = context_.presence.Logout(user_, identity_);
      if (told && context_.cluster) context_.cluster->LoggedOut(user_, *told);
    }
    greeted_ = false;
    // Read by Greet and by the delayed refusal, both of which can still be pending when the
    // connection closes.
    closed_ = true;
    held_.clear();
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
    if (m.revision < protocol::kOldestProtocolRevision || m.revision > protocol::kProtocolRevision)
      return Reject(peer, ErrorCode::RevisionMismatch);
    // Kept before the claim is checked, since later refusals choose their error code by it.
    revision_ = m.revision;
    if (!context_.config.chatAppId.empty() && m.appId != context_.config.chatAppId)
      return Reject(peer, ErrorCode::BadApp);
    // Set before the request is handed over, so that frames arriving from here on are held until
    // Greet clears it.
    checking_ = true;
    ClaimWorker::Request request;
    request.userId = m.userId;
    request.secret = m.secret;
    // Holds its own copy of the host and no pointer to the handler, because the claim worker calls
    // it on its own thread.
    request.mayClaim = [&hosts = context_.hosts, host = host_] {
      return hosts.TakeClaim(host, Clock::now());
    };
    // May run on another thread, so it does nothing but post. The captured peer keeps the
    // connection object alive until then, and the hello is copied because m does not outlive the
    // frame's handling.
    request.done = [this, peer, hello = m](ClaimStore::Result result) {
      peer->Post([this, peer, hello, result] { Greet(peer, hello, result); });
    };
    // A node of a cluster checks the claims every node shares.
    if (context_.cluster) return context_.cluster->CheckClaim(std::move(request));
    // A request that was not accepted never calls done, so the flag is cleared here; otherwise
    // later frames would be held for an answer that never comes.
    if (!context_.claimWorker.Submit(std::move(request))) {
      checking_ = false;
      Log(LogLevel::Warn, "chat.claims_busy")("conn", peer->Id());
      Reject(peer, ErrorCode::Busy);
    }
  }

  // The claim's answer, back on the connection's thread.
  void Greet(const PeerPtr& peer, const protocol::ChatHello& m, ClaimStore::Result result) {
    checking_ = false;
    // A connection that closed during the check must not log in: its OnClosed has already run, so
    // nothing would log it out again.
    if (closed_) return;
    switch (result) {
      case ClaimStore::Result::Refused:
        Log(LogLevel::Warn, "chat.refused")("conn", peer->Id())("user", m.userId);
        return Reject(peer, ErrorCode::BadSecret);
      case ClaimStore::Result::Limited:
        ServerMetrics().Dropped(Drop::ClaimLimit);
        Log(LogLevel::Debug, "chat.claim_limited")("conn", peer->Id())("host", host_);
        // Refused after a while: a flood that waits for its answers is slowed down to that pace
        // instead of taking the thread the players' relays run on.
        return peer->PostAfter(
            std::chrono::milliseconds(context_.config.claimRefusalDelayMs), [this, peer] {
              // Checked again, as the client may have left during the delay.
              if (closed_) return;
              Refuse(*peer, ErrorCode::RateLimited, "too many new user ids from this address");
              peer->Close(ErrorCode::RateLimited);
            });
      case ClaimStore::Result::Failed:
        Log(LogLevel::Error, "chat.claims_failed")("conn", peer->Id())("user", m.userId);
        // On a node of a cluster: the shared claims are out of reach.
        return Reject(peer, context_.cluster && revision_ >= protocol::kRedirectRevision
                                ? ErrorCode::Unavailable
                                : ErrorCode::Busy);
      case ClaimStore::Result::Claimed:
        Log(LogLevel::Info, "chat.claimed")("conn", peer->Id())("user", m.userId);
        break;
      case ClaimStore::Result::Accepted:
        break;
    }
    greeted_ = true;
    user_ = m.userId;
    identity_ = peer.get();
    // Login hands back the connection that held this user id until now, if there was one; the
    // newest login wins and the older connection is closed.
    if (auto older = context_.presence.Login(user_, peer)) older->Close(ErrorCode::Replaced);
    if (context_.cluster) context_.cluster->LoggedIn(user_);
    Log(LogLevel::Debug, "chat.hello")("conn", peer->Id())("user", user_)("region", m.region)(
        "version", m.appVersion);
    // Sent before the held frames are replayed, so the client reads its welcome ahead of the
    // answers to them.
    peer->Send(MakeFrame(protocol::ChatWelcome{user_, int(context_.presence.Online())}));
    std::vector<std::string> held;
    // Swapped into a local first, so nothing OnFrame or a close does to held_ can disturb the
    // loop. With checking_ false again, the frames are handled at once in the order they came.
    held.swap(held_);
    for (const std::string& frame : held) OnFrame(frame, {});
  }

  void Handle(const PeerPtr& peer, const protocol::Subscribe& m) {
    auto joined = context_.presence.Subscribe(user_, m.channels);
    // Compared before the next line moves joined away. A client that asks for three channels and
    // gets two receives Subscribed with those two, then a Full error.
    const bool allJoined = joined.size() == m.channels.size();
    peer->Send(MakeFrame(protocol::Subscribed{std::move(joined)}));
    if (!allJoined) Refuse(*peer, ErrorCode::Full, "a channel is full or too many are joined");
  }

  void Handle(const PeerPtr& peer, const protocol::Unsubscribe& m) {
    peer->Send(MakeFrame(protocol::Unsubscribed{context_.presence.Unsubscribe(user_, m.channels)}));
  }

  void Handle(const PeerPtr& peer, const protocol::Publish& m) {
    // A refusal by the local presence ends it here, so the cluster never sees a message from a
    // user who may not publish to the channel.
    if (!context_.presence.Publish(user_, m.channel, m.message))
      return Refuse(*peer, ErrorCode::NotSubscribed);
    if (context_.cluster)
      context_.cluster->Publish(m.channel, user_, m.message, RefuseWhenDown(peer, "publish"));
  }

  void Handle(const PeerPtr&, const protocol::AddFriends& m) {
    // The users returned here are the ones whose statuses the cluster is then asked for.
    const auto elsewhere = context_.presence.AddFriends(user_, m.users);
    if (context_.cluster) context_.cluster->AskStatuses(user_, elsewhere);
  }

  void Handle(const PeerPtr&, const protocol::SetStatus& m) {
    // A null pointer stands for "no message given". The cluster gets the same fact as a separate
    // flag, so a missing message and one that is JSON null stay distinct.
    const bool told =
        context_.presence.SetStatus(user_, m.status, m.message ? &*m.message : nullptr);
    if (context_.cluster)
      context_.cluster->StatusSet(user_, Presence::Shown(m.status), m.message.has_value(),
                                  m.message ? *m.message : protocol::Json(nullptr), told);
  }

  void Handle(const PeerPtr& peer, const protocol::PrivateSend& m) {
    // The cluster is tried only when the message was not delivered on this node.
    const bool here = context_.presence.SendPrivate(user_, m.to, m.message);
    if (!here && context_.cluster)
      context_.cluster->SendPrivate(user_, m.to, m.message, RefuseWhenDown(peer, "private"));
  }

  // What needed another node could not be done: the sender is told (a client of the first
  // revision, which knows no "unavailable", reads "busy").
  std::function<void(Cluster::Answer)> RefuseWhenDown(const PeerPtr& peer, const char* what) {
    // Chosen now, on the connection's thread, so the callback need not read the handler's state.
    const ErrorCode code =
        revision_ >= protocol::kRedirectRevision ? ErrorCode::Unavailable : ErrorCode::Busy;
    // Only the pointer in what is captured, so callers must pass a string that outlives the
    // answer, such as a literal.
    return [peer, what, code](Cluster::Answer answer) {
      if (answer != Cluster::Answer::Down) return;
      peer->Post([peer, what, code] {
        Refuse(*peer, code, std::string(what) + ": the other servers cannot be reached now");
      });
    };
  }

  void Handle(const PeerPtr& peer, const protocol::Ping& m) {
    peer->Send(MakeFrame(protocol::Pong{m.n, int(context_.presence.Online())}));
  }

  // A client says little before its welcome; more than this is not a client of ours.
  static constexpr std::size_t kHeldLimit = 16;

  ServerContext& context_;
  std::weak_ptr<Peer> self_;
  const std::string host_;
  // Null until greeted; passed to Logout to tell this connection from another with the same user
  // id, and not dereferenced in this class.
  const Peer* identity_ = nullptr;
  int revision_ = protocol::kProtocolRevision;
  bool greeted_ = false;
  bool checking_ = false;  // the hello's claim is being checked
  bool closed_ = false;
  std::vector<std::string> held_;
  std::string user_;
};

}  // namespace

std::unique_ptr<Handler> MakeChatHandler(ServerContext& context, std::weak_ptr<Peer> self,
                                         const std::string& host) {
  return std::make_unique<ChatHandler>(context, std::move(self), host);
}

}  // namespace tarn::server
