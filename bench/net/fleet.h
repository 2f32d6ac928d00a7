// The load tool's modes that run many lean connections against each system at once (the floor,
// mosquitto, tarn-server): non-blocking sockets on epoll, client threads of their own, one recv
// per readiness whatever the wire.
#pragma once

#include <memory>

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

// A share of a cluster's rooms, for one of the load processes that carry them: rooms
// [first, first + count), room i made on ports[i % n] and, with cross, joined through
// ports[(i + 1) % n], whose redirect the guest follows. Each relays a round trip a second at
// its own phase on client threads of their own.
class NodeRooms {
 public:
  NodeRooms(std::vector<uint16_t> ports, int first, int count, bool cross);
  ~NodeRooms();
  // Connects every room (on a few threads); the rooms that failed are left out.
  void SetUp();
  int Ready() const;
  int Redirects() const;
  void Play(int threads);  // every room starts its beat; nothing is counted yet
  // The round trips and the calls lost since the last call, which are then forgotten.
  std::vector<double> Take(int64_t& lost);
  void Count();        // from now on
  int Failed() const;  // connections of ready rooms that failed since Play
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace load
