/*
 * Turns each chat message into a tagged JSON object and back, checking sizes, ranges and names on
 * the way in. Every to_json starts from the type tag and then adds its fields; every from_json
 * wraps the object in a Reader, reads field by field and lets r.Ok() give the verdict. The Read
 * helpers add the user id and channel rules on top of the Reader's own limits. Both directions use
 * the same helpers, so replies are held to the same limits as requests. A message whose from_json
 * returned false may be partly filled and must not be used.
 */
#include "runtime/net/protocol/chat_messages.h"

#include <algorithm>

#include "identity/identity.h"

namespace tarn::net::protocol {
namespace {

// The caller sets the item limit, while the length of each id is fixed. One bad id fails the whole
// list. An empty list passes the id check here, since all_of is true for no items.
bool ReadUsers(Reader& r, const char* key, std::vector<std::string>& out, std::size_t maxItems) {
  if (!r.Texts(key, out, maxItems, kMaxUserIdBytes)) return false;
  if (!std::all_of(out.begin(), out.end(), [](const std::string& u) { return IsValidUserId(u); }))
    return r.Fail(key, "holds a bad user id");
  return true;
}

bool ReadUser(Reader& r, const char* key, std::string& out) {
  if (!r.Text(key, out, kMaxUserIdBytes)) return false;
  return IsValidUserId(out) || r.Fail(key, "is not a valid user id");
}

// Serves requests and confirmations alike, so a Subscribed or Unsubscribed list is also capped at
// kMaxChannelsPerRequest.
bool ReadChannels(Reader& r, const char* key, std::vector<std::string>& out) {
  if (!r.Texts(key, out, kMaxChannelsPerRequest, kMaxChannelBytes)) return false;
  if (!std::all_of(out.begin(), out.end(), [](const std::string& c) { return IsValidChannel(c); }))
    return r.Fail(key, "holds a bad channel name");
  return true;
}

bool ReadChannel(Reader& r, const char* key, std::string& out) {
  if (!r.Text(key, out, kMaxChannelBytes)) return false;
  return IsValidChannel(out) || r.Fail(key, "is not a valid channel name");
}

}  // namespace

bool IsValidUserId(std::string_view id) {
  return identity::IsValidId(id);
}

// Explicit ASCII ranges keep the answer independent of the locale and shut out every byte of a
// multi-byte UTF-8 letter. For example, "room-1" passes, while "room 1" fails on the space.
bool IsValidChannel(std::string_view name) {
  if (name.empty() || name.size() > kMaxChannelBytes) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// ---- client -> server

void to_json(Json& j, const ChatHello& m) {
  // This assignment replaces the whole of j, so it has to come before the keys; placed later it
  // would wipe them.
  j = Tagged(m.kType);
  j["appId"] = m.appId;
  j["appVersion"] = m.appVersion;
  j["region"] = m.region;
  j["userId"] = m.userId;
  j["secret"] = m.secret;
  j["revision"] = m.revision;
}
bool from_json(const Json& j, ChatHello& m, std::string& fault) {
  Reader r(j, fault);
  r.Text("appId", m.appId, kMaxAppIdBytes);
  r.Text("appVersion", m.appVersion, kMaxVersionBytes);
  // The last argument is the minimum length: 0 lets the region be empty.
  r.Text("region", m.region, kMaxRegionBytes, 0);
  ReadUser(r, "userId", m.userId);
  // Mind the argument order: Text takes the maximum before the minimum, whereas Int takes the
  // minimum first.
  r.Text("secret", m.secret, kMaxSecretBytes, kMinSecretBytes);
  // Only the range is checked at this point; a revision other than kProtocolRevision still
  // decodes.
  r.Int("revision", m.revision, 1, INT32_MAX);
  return r.Ok();
}

void to_json(Json& j, const Subscribe& m) {
  j = Tagged(m.kType);
  j["channels"] = m.channels;
}
bool from_json(const Json& j, Subscribe& m, std::string& fault) {
  Reader r(j, fault);
  ReadChannels(r, "channels", m.channels);
  return r.Ok();
}

void to_json(Json& j, const Unsubscribe& m) {
  j = Tagged(m.kType);
  j["channels"] = m.channels;
}
bool from_json(const Json& j, Unsubscribe& m, std::string& fault) {
  Reader r(j, fault);
  ReadChannels(r, "channels", m.channels);
  return r.Ok();
}

void to_json(Json& j, const Publish& m) {
  j = Tagged(m.kType);
  j["channel"] = m.channel;
  j["message"] = m.message;
}
bool from_json(const Json& j, Publish& m, std::string& fault) {
  Reader r(j, fault);
  ReadChannel(r, "channel", m.channel);
  r.Payload("message", m.message, kMaxChatPayloadBytes);
  return r.Ok();
}

void to_json(Json& j, const AddFriends& m) {
  j = Tagged(m.kType);
  j["users"] = m.users;
}
bool from_json(const Json& j, AddFriends& m, std::string& fault) {
  Reader r(j, fault);
  ReadUsers(r, "users", m.users, kMaxFriendsPerRequest);
  return r.Ok();
}

void to_json(Json& j, const SetStatus& m) {
  j = Tagged(m.kType);
  j["status"] = m.status;
  // An unset message leaves the key out altogether, while a set message holding JSON null is
  // written as null, so the two differ on the wire.
  if (m.message) j["message"] = *m.message;
}
bool from_json(const Json& j, SetStatus& m, std::string& fault) {
  Reader r(j, fault);
  r.Int("status", m.status, kMinStatus, kMaxStatus);
  Json message;
  // Without the key, m.message stays as it was, so m should be freshly made, as the decoder's is.
  // A refused payload is not stored either.
  if (j.contains("message") && r.Payload("message", message, kMaxChatPayloadBytes))
    m.message = std::move(message);
  return r.Ok();
}

void to_json(Json& j, const PrivateSend& m) {
  j = Tagged(m.kType);
  j["to"] = m.to;
  j["message"] = m.message;
}
bool from_json(const Json& j, PrivateSend& m, std::string& fault) {
  Reader r(j, fault);
  ReadUser(r, "to", m.to);
  r.Payload("message", m.message, kMaxChatPayloadBytes);
  return r.Ok();
}

// ---- server -> client

void to_json(Json& j, const ChatWelcome& m) {
  j = Tagged(m.kType);
  j["userId"] = m.userId;
  j["online"] = m.online;
}
bool from_json(const Json& j, ChatWelcome& m, std::string& fault) {
  Reader r(j, fault);
  ReadUser(r, "userId", m.userId);
  r.Int("online", m.online, 0, INT32_MAX);
  return r.Ok();
}

void to_json(Json& j, const Subscribed& m) {
  j = Tagged(m.kType);
  j["channels"] = m.channels;
}
bool from_json(const Json& j, Subscribed& m, std::string& fault) {
  Reader r(j, fault);
  ReadChannels(r, "channels", m.channels);
  return r.Ok();
}

void to_json(Json& j, const Unsubscribed& m) {
  j = Tagged(m.kType);
  j["channels"] = m.channels;
}
bool from_json(const Json& j, Unsubscribed& m, std::string& fault) {
  Reader r(j, fault);
  ReadChannels(r, "channels", m.channels);
  return r.Ok();
}

void to_json(Json& j, const ChannelMessage& m) {
  j = Tagged(m.kType);
  j["channel"] = m.channel;
  j["sender"] = m.sender;
  j["message"] = m.message;
}
bool from_json(const Json& j, ChannelMessage& m, std::string& fault) {
  Reader r(j, fault);
  ReadChannel(r, "channel", m.channel);
  ReadUser(r, "sender", m.sender);
  r.Payload("message", m.message, kMaxChatPayloadBytes);
  return r.Ok();
}

void to_json(Json& j, const StatusUpdate& m) {
  j = Tagged(m.kType);
  j["user"] = m.user;
  j["status"] = m.status;
  j["gotMessage"] = m.gotMessage;
  // Written even when gotMessage is false; a message never filled in goes out as null.
  j["message"] = m.message;
}
bool from_json(const Json& j, StatusUpdate& m, std::string& fault) {
  Reader r(j, fault);
  ReadUser(r, "user", m.user);
  r.Int("status", m.status, kMinStatus, kMaxStatus);
  r.Flag("gotMessage", m.gotMessage);
  // Need::Optional lets the key be missing. Nothing here compares the payload with gotMessage, so
  // a reader of the message has to look at the flag itself.
  r.Payload("message", m.message, kMaxChatPayloadBytes, Need::Optional);
  return r.Ok();
}

// Shares the tag "private" with PrivateSend, so the two must stay in separate variants: the
// decoder takes the first alternative whose tag matches. The required sender also tells them
// apart, as a PrivateSend frame read as this type fails on it.
void to_json(Json& j, const PrivateMessage& m) {
  j = Tagged(m.kType);
  j["sender"] = m.sender;
  j["to"] = m.to;
  j["message"] = m.message;
}
bool from_json(const Json& j, PrivateMessage& m, std::string& fault) {
  Reader r(j, fault);
  ReadUser(r, "sender", m.sender);
  ReadUser(r, "to", m.to);
  r.Payload("message", m.message, kMaxChatPayloadBytes);
  return r.Ok();
}

}  // namespace tarn::net::protocol
