/*
 * Holds the one installed MatchNet as a plain pointer, without owning it; null means no
 * multiplayer service.
 */
#include "board/match_net.h"

namespace tarn {
namespace {

MatchNet* installed = nullptr;

}  // namespace

MatchNet* MatchNet::Installed() {
  return installed;
}

void MatchNet::Install(MatchNet* net) {
  installed = net;
}

void LeaveRoomIfInRoom() {
  if (MatchNet* net = MatchNet::Installed(); net && net->InRoom()) net->LeaveRoom();
}

}  // namespace tarn
