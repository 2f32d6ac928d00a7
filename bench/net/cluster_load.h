// The load tool's cluster mode: tarn-server nodes sharing one Redis, the rooms carried by
// several load processes (rooms-worker) so that the client side is not what limits them.
#pragma once

#include "load_support.h"

namespace load {

// For each count of nodes in turn, a fresh Redis and that many nodes under rooms and invitations.
int ClusterMode(const Options& o);
// One load process's share of the rooms (started by cluster mode).
int RoomsWorkerMode(const Options& o);

}  // namespace load
