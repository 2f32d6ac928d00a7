// The room directory across nodes: names claimed once for the whole cluster, rooms found by name
// on whichever node holds them, and the open-room list that join-random takes from.
#include "cluster.h"
#include "cluster_keys.h"
#include "cluster_scripts.h"

namespace tarn::server {
namespace {

// How long a seat taken off the open list is kept for the player sent to it.
constexpr int kHoldMs = 5000;

}  // namespace

void Cluster::ClaimName(const std::string& version, const std::string& name,
                        std::function<void(Answer)> done) {
  Run([this, version, name, done = std::move(done)]() mutable {
    if (!Up()) return done(Answer::Down);
    Eval(scripts::kClaimName, {keys::Room(version, name)},
         {node_, std::to_string(keys::kEntryTtlMs)},
         [done = std::move(done)](const RedisReply& reply) {
           if (reply.kind != RedisReply::Kind::Integer) return done(Answer::Down);
           done(reply.integer == 1 ? Answer::Yes : Answer::No);
         });
  });
}

void Cluster::ReleaseName(const std::string& version, const std::string& name) {
  Run([this, version, name] {
    Eval(scripts::kReleaseName, {keys::Room(version, name), keys::Open(version)}, {node_, name},
         [](const RedisReply&) {});
  });
}

void Cluster::Locate(const std::string& version, const std::string& name,
                     std::function<void(Answer, const Place&)> done) {
  Run([this, version, name, done = std::move(done)]() mutable {
    if (!Up()) return done(Answer::Down, Place{});
    Eval(scripts::kLocate, {keys::Room(version, name)}, {},
         [this, name, done = std::move(done)](const RedisReply& reply) {
           if (reply.Failed()) return done(Answer::Down, Place{});
           if (reply.kind != RedisReply::Kind::Array || reply.items.size() != 2)
             return done(Answer::No, Place{});
           done(Answer::Yes, Place{name, reply.items[1].text, reply.items[0].text == node_});
         });
  });
}

void Cluster::TakeOpen(const std::string& version, std::function<void(Answer, const Place&)> done) {
  Run([this, version, done = std::move(done)]() mutable {
    if (!Up()) return done(Answer::Down, Place{});
    Eval(scripts::kTakeOpen, {keys::Open(version)},
         {keys::RoomPrefix(version), keys::HeldPrefix(version), std::to_string(kHoldMs)},
         [this, done = std::move(done)](const RedisReply& reply) {
           if (reply.Failed()) return done(Answer::Down, Place{});
           if (reply.kind != RedisReply::Kind::Array || reply.items.size() != 3)
             return done(Answer::No, Place{});
           done(Answer::Yes,
                Place{reply.items[0].text, reply.items[2].text, reply.items[1].text == node_});
         });
  });
}

void Cluster::Listed(const std::string& version, const std::string& name, bool joinable,
                     int64_t since) {
  Run([this, version, name, joinable, since] {
    // While Redis is away the renewal after its return lists what is joinable then.
    if (!Up()) return;
    Eval(scripts::kList, {keys::Room(version, name), keys::Open(version)},
         {node_, name, joinable ? "1" : "0", std::to_string(since)}, [](const RedisReply&) {});
  });
}

void Cluster::Gone(const std::string& version, const std::string& name) {
  ReleaseName(version, name);
}

}  // namespace tarn::server
