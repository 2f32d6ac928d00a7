// The Lua scripts the nodes of a cluster run in Redis. Each decision that two nodes could race
// on is one script, which Redis runs whole before anything else: no locks, nothing left locked
// when a node dies halfway.
//
// Keys: tarn:node:<node> (its url, expiring unless the node beats), tarn:nodes (every node seen),
// tarn:room:<version>:<name> (the node of the room), tarn:open:<version> (rooms join-random may
// enter, scored by their creation time), tarn:held:<version>:<name> (a seat handed to a player
// on its way to the room's node), tarn:user:<id> (the chat user's node and status),
// tarn:claim:<key> (a chat id's salt and hash). A room or user whose node key is gone is not
// found; a room's name stays taken until its node frees it or it expires.
// Channels: tarn:to:<node> (messages for one node), tarn:status:<id>, tarn:chan:<channel>.
#pragma once

namespace tarn::server::scripts {

// ARGV: node, url, ttl ms. Keeps this node alive; returns every live node.
inline constexpr const char* kBeat = R"lua(
redis.call('SET', 'tarn:node:' .. ARGV[1], ARGV[2], 'PX', ARGV[3])
redis.call('SADD', 'tarn:nodes', ARGV[1])
local live = {}
for _, n in ipairs(redis.call('SMEMBERS', 'tarn:nodes')) do
  if redis.call('EXISTS', 'tarn:node:' .. n) == 1 then
    table.insert(live, n)
  else
    redis.call('SREM', 'tarn:nodes', n)
  end
end
return live
)lua";

// KEYS: room. ARGV: node, ttl ms. 1 when the name is now this node's (or was already). A name
// is freed only by its node or by its own expiry, never because its node looks dead for a
// moment: a node that stalls past its time-to-live keeps its rooms' names.
inline constexpr const char* kClaimName = R"lua(
if redis.call('SET', KEYS[1], ARGV[1], 'NX', 'PX', ARGV[2]) then return 1 end
if redis.call('GET', KEYS[1]) == ARGV[1] then
  redis.call('PEXPIRE', KEYS[1], ARGV[2])
  return 1
end
return 0
)lua";

// KEYS: room, open list. ARGV: node, name. Frees a name this node holds.
inline constexpr const char* kReleaseName = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  redis.call('DEL', KEYS[1])
  redis.call('ZREM', KEYS[2], ARGV[2])
end
return 1
)lua";

// KEYS: room, open list. ARGV: node, name, 1 or 0, score. Lists or unlists a room of this node.
inline constexpr const char* kList = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
if ARGV[3] == '1' then
  redis.call('ZADD', KEYS[2], 'NX', ARGV[4], ARGV[2])
else
  redis.call('ZREM', KEYS[2], ARGV[2])
end
return 1
)lua";

// KEYS: room. The room's node and its url, or nil when there is no such room on a live node.
inline constexpr const char* kLocate = R"lua(
local node = redis.call('GET', KEYS[1])
if not node then return false end
local url = redis.call('GET', 'tarn:node:' .. node)
if not url then return false end
return {node, url}
)lua";

// KEYS: open list. ARGV: room key prefix, held key prefix, hold ms. Takes the oldest listed room
// of a live node off the list, so that no other player is sent to its free seat; returns its
// name, node and url (nil when none is left). Rooms of dead nodes are dropped on the way.
inline constexpr const char* kTakeOpen = R"lua(
for i = 1, 64 do
  local top = redis.call('ZRANGE', KEYS[1], 0, 0)
  if #top == 0 then return false end
  local name = top[1]
  redis.call('ZREM', KEYS[1], name)
  local node = redis.call('GET', ARGV[1] .. name)
  if node then
    local url = redis.call('GET', 'tarn:node:' .. node)
    if url then
      redis.call('SET', ARGV[2] .. name, '1', 'PX', ARGV[3])
      return {name, node, url}
    end
  end
end
return false
)lua";

// KEYS: open list, then one room key per room. ARGV: node, ttl ms, held key prefix, then name,
// 1 or 0 (joinable), score per room. Renews this node's rooms (and claims them again after Redis
// lost them); lists again a joinable room whose seat was handed out but never taken. Returns
// the names another node holds now.
inline constexpr const char* kRenewRooms = R"lua(
local lost = {}
for i = 2, #KEYS do
  local a = (i - 2) * 3 + 4
  local name, joinable, score = ARGV[a], ARGV[a + 1], ARGV[a + 2]
  local holder = redis.call('GET', KEYS[i])
  if holder == ARGV[1] or not holder then
    redis.call('SET', KEYS[i], ARGV[1], 'PX', ARGV[2])
    if joinable == '1' and redis.call('EXISTS', ARGV[3] .. name) == 0 then
      redis.call('ZADD', KEYS[1], 'NX', score, name)
    end
  else
    table.insert(lost, name)
  end
end
return lost
)lua";

// KEYS: user. ARGV: node, ttl ms, the status payload for followers when an older connection on
// another node showed the user online, its channel, the replace payload for that node. Makes
// this node the user's; the other node is told even when it looks dead (it may only stall).
inline constexpr const char* kLogin = R"lua(
local old = redis.call('HMGET', KEYS[1], 'node', 'shown')
redis.call('DEL', KEYS[1])
redis.call('HSET', KEYS[1], 'node', ARGV[1], 'shown', '0')
redis.call('PEXPIRE', KEYS[1], ARGV[2])
if old[1] and old[1] ~= ARGV[1] then
  redis.call('PUBLISH', 'tarn:to:' .. old[1], ARGV[5])
  if old[2] and old[2] ~= '0' and redis.call('EXISTS', 'tarn:node:' .. old[1]) == 1 then
    redis.call('PUBLISH', ARGV[4], ARGV[3])
  end
end
return 1
)lua";

// KEYS: user. ARGV: node, ttl ms, shown status, payload, channel, 1 to tell followers.
inline constexpr const char* kSetStatus = R"lua(
if redis.call('HGET', KEYS[1], 'node') ~= ARGV[1] then return 0 end
redis.call('HSET', KEYS[1], 'shown', ARGV[3], 'payload', ARGV[4])
redis.call('PEXPIRE', KEYS[1], ARGV[2])
if ARGV[6] == '1' then redis.call('PUBLISH', ARGV[5], ARGV[4]) end
return 1
)lua";

// KEYS: user. ARGV: node, offline payload, channel, 1 to tell followers. Only this node's user.
inline constexpr const char* kLogout = R"lua(
if redis.call('HGET', KEYS[1], 'node') ~= ARGV[1] then return 0 end
redis.call('DEL', KEYS[1])
if ARGV[4] == '1' then redis.call('PUBLISH', ARGV[3], ARGV[2]) end
return 1
)lua";

// KEYS: users. For each: its status payload when it is shown online on a live node, else ''.
inline constexpr const char* kStatuses = R"lua(
local out = {}
for i = 1, #KEYS do
  local user = redis.call('HMGET', KEYS[i], 'node', 'shown', 'payload')
  if user[1] and user[2] ~= '0' and user[3] and
     redis.call('EXISTS', 'tarn:node:' .. user[1]) == 1 then
    table.insert(out, user[3])
  else
    table.insert(out, '')
  end
end
return out
)lua";

// KEYS: user. ARGV: payload. Hands a message to the user's node; 0 when the user is nowhere.
inline constexpr const char* kToUser = R"lua(
local node = redis.call('HGET', KEYS[1], 'node')
if not node or redis.call('EXISTS', 'tarn:node:' .. node) == 0 then return 0 end
redis.call('PUBLISH', 'tarn:to:' .. node, ARGV[1])
return 1
)lua";

// KEYS: users. ARGV: node, ttl ms, then shown status and payload per user. Renews this node's
// users, and takes back those Redis lost.
inline constexpr const char* kRenewUsers = R"lua(
for i = 1, #KEYS do
  local node = redis.call('HGET', KEYS[i], 'node')
  if node == ARGV[1] then
    redis.call('PEXPIRE', KEYS[i], ARGV[2])
  elseif not node then
    redis.call('HSET', KEYS[i], 'node', ARGV[1], 'shown', ARGV[i * 2 + 1],
               'payload', ARGV[i * 2 + 2])
    redis.call('PEXPIRE', KEYS[i], ARGV[2])
  end
end
return 1
)lua";

// KEYS: claim. ARGV: salt, hash, now ms, expiry s. Claims a free id; 0 when one came first.
inline constexpr const char* kClaimId = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
redis.call('HSET', KEYS[1], 'salt', ARGV[1], 'hash', ARGV[2], 'used', ARGV[3])
redis.call('EXPIRE', KEYS[1], ARGV[4])
return 1
)lua";

}  // namespace tarn::server::scripts
