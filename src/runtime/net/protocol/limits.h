// Sizes and ranges of the wire protocol that both ends enforce on what they read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "identity/identity.h"

namespace tarn::net::protocol {

// Bumped whenever a message changes shape. A server takes every revision from the oldest on (a
// client of an older one is sent nothing it does not know); a client speaks the newest.
inline constexpr int kProtocolRevision = 2;
inline constexpr int kOldestProtocolRevision = 1;
// Revision 2 added: the "redirect" message and the "unavailable" code.
inline constexpr int kRedirectRevision = 2;

inline constexpr std::size_t kMaxFrameBytes = 4096;
inline constexpr std::size_t kMaxVersionBytes = 32;
inline constexpr std::size_t kMaxRoomNameBytes = 16;
inline constexpr std::size_t kMaxTemplateBytes = 64;
inline constexpr std::size_t kMaxMethodBytes = 64;
inline constexpr std::size_t kMaxArgs = 16;
inline constexpr std::size_t kMaxArgStringBytes = 256;
inline constexpr std::size_t kMaxProps = 16;
inline constexpr std::size_t kMaxPropKeyBytes = 32;
inline constexpr std::size_t kMaxPropStringBytes = 128;
inline constexpr std::size_t kMaxReasonBytes = 200;
inline constexpr std::size_t kMaxNodeUrlBytes = 256;
inline constexpr int kMaxRoomPlayers = 2;
inline constexpr int kMaxActor = 999;
// A view id is owner * kViewsPerActor + n with n in [1, kViewsPerActor).
inline constexpr int kViewsPerActor = 1000;
inline constexpr int kMinView = kViewsPerActor + 1;
inline constexpr int kMaxView = (kMaxActor + 1) * kViewsPerActor - 1;

inline constexpr std::size_t kMaxUserIdBytes = identity::kMaxIdBytes;
inline constexpr std::size_t kMinSecretBytes = 32;
inline constexpr std::size_t kMaxSecretBytes = 128;
inline constexpr std::size_t kMaxAppIdBytes = 64;
inline constexpr std::size_t kMaxRegionBytes = 16;
inline constexpr std::size_t kMaxChannelBytes = 32;
inline constexpr std::size_t kMaxChannelsPerRequest = 16;
inline constexpr std::size_t kMaxFriendsPerRequest = 256;
inline constexpr std::size_t kMaxChatPayloadBytes = 1024;
inline constexpr int kMinStatus = 0;
inline constexpr int kMaxStatus = 6;

}  // namespace tarn::net::protocol
