#include "referee.h"

#include "rules/match_end.h"
#include "rules/moves.h"
#include "rules/names.h"
#include "runtime/net/protocol/game_messages.h"

namespace tarn::server {
namespace {

constexpr std::string_view kStart = "TimeOverAndStartGameRPC";
constexpr std::string_view kMove = "PlayerChaalEnd";
constexpr std::string_view kTurnEnd = "PlayerTurmEnd";
constexpr std::string_view kGameOver = "GameOverRPC";

// An argument as the game reads it: a 32-bit integer, or a string.
std::optional<int> IntArg(const Referee::Json& args, std::size_t i) {
  if (i >= args.size() || !net::protocol::IsInt32(args[i])) return std::nullopt;
  return args[i].get<int>();
}

const std::string* StringArg(const Referee::Json& args, std::size_t i) {
  return i < args.size() && args[i].is_string() ? args[i].get_ptr<const std::string*>() : nullptr;
}

}  // namespace

bool Referee::IsStart(std::string_view method) {
  return method == kStart;
}

void Referee::Start(const Json& args, int sender, int viewOwner, int host,
                    const std::vector<Player>& players) {
  // The devices take the first start of the host only, and only with both players there.
  if (started_ || sender != host || viewOwner != sender || players.size() != 2) return;
  const std::string* first = StringArg(args, 0);
  const std::optional<int> layout = IntArg(args, 1);
  if (!first || !layout || *layout < 0 || *layout >= rules::kLayoutCount) return;
  const Player& hostPlayer = players[0].actor == host ? players[0] : players[1];
  const Player& guestPlayer = players[0].actor == host ? players[1] : players[0];
  // As each device decides: one profile on two devices (one non-empty id) lets the host begin
  // whatever is named; otherwise the named id, and an empty one names nobody.
  bool hostFirst = false;
  if (!hostPlayer.id.empty() && hostPlayer.id == guestPlayer.id)
    hostFirst = true;
  else if (!first->empty() && *first == hostPlayer.id)
    hostFirst = true;
  else if (first->empty() || *first != guestPlayer.id)
    return;  // each device would wait for the other: no move can be right
  rules::Variant variant;
  variant.layout = *layout;
  variant.captures = rules::Captures::kEndTurn;
  position_ = rules::StartPosition(variant);
  position_.toMove = hostFirst ? rules::kNear : rules::kFar;
  rules::Rehash(position_);
  host_ = hostPlayer.actor;
  guest_ = guestPlayer.actor;
  moved_ = false;
  started_ = true;
}

void Referee::Left(int actor) {
  if (started_ && SideOf(actor)) abandoned_ = true;
}

std::optional<rules::Side> Referee::SideOf(int actor) const {
  if (actor == host_) return rules::kNear;
  if (actor == guest_) return rules::kFar;
  return std::nullopt;
}

std::optional<std::string_view> Referee::Check(std::string_view method, const Json& args,
                                               int sender, int viewOwner) {
  if (method != kMove && method != kTurnEnd && method != kGameOver) return std::nullopt;
  if (!started_) return "no match has started in this room";
  const std::optional<rules::Side> side = SideOf(sender);
  if (!side) return "not a player of this match";
  // The device that sees the end reports it on the winner's view, whichever that is.
  if (method == kGameOver) {
    if (abandoned_ || rules::Loser(position_)) return std::nullopt;
    return "the match goes on";
  }
  if (viewOwner != sender) return "not the sender's own view";
  // The turn stays the mover's until its turn end, even when the move has ended the match.
  const rules::Side turn = moved_ ? rules::Other(position_.toMove) : position_.toMove;
  if (*side != turn) return "not the sender's turn";
  if (method == kMove) return Move(args, *side);
  if (!moved_) return "no move in this turn";
  moved_ = false;
  return std::nullopt;
}

std::optional<std::string_view> Referee::Move(const Json& args, rules::Side mover) {
  if (moved_) return "a second move in one turn";
  const std::optional<int> direction = IntArg(args, 0);
  const std::string* fromName = StringArg(args, 1);
  const std::string* toName = StringArg(args, 2);
  if (!direction || !fromName || !toName) return "not a move";
  std::optional<int> from = rules::PointNamed(*fromName);
  std::optional<int> to = rules::PointNamed(*toName);
  if (!from || !to || *direction < 0 || *direction >= rules::kDirectionCount) return "not a move";
  // The guest names points and directions on its own board, turned half a turn from this one.
  int d = *direction;
  if (mover == rules::kFar) {
    from = rules::HalfTurn(*from);
    to = rules::HalfTurn(*to);
    d = rules::Opposite(d);
  }
  const std::optional<rules::Move> move = rules::MoveInDirection(position_, *from, d);
  if (!move || move->to != *to) return "not a legal move";
  rules::MakeMove(position_, *move);
  moved_ = true;
  return std::nullopt;
}

}  // namespace tarn::server
