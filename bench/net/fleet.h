// The load tool's modes that run many lean connections against each system at once (the floor,
// mosquitto, tarn-server): non-blocking sockets on epoll, client threads of their own, one recv
// per readiness whatever the wire.
#pragma once

#include "load_support.h"

namespace load {

// Messages relayed a second by one server thread, pairs pipelining calls.
int PipelineMode(const Options& o);
// Rooms of two relaying a round trip a second: latency, server CPU, memory per connection.
int RoomsMode(const Options& o);
// Greeted connections doing nothing: memory per connection.
int IdleMode(const Options& o);
// More connections than the server has descriptors for.
int FdCapMode(const Options& o);

}  // namespace load
