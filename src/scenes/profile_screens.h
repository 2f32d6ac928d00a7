// The profile family as scene content: the badge with its three overlays (first-run screen,
// profile panel, avatar picker), the emoji panel, the name keyboard, and the templates of their
// items.
#pragma once

#include "platform/engine.h"
#include "profile/screens/emoji_screen_script.h"
#include "profile/screens/key_board_creen.h"
#include "profile/screens/player_profile_icon_script.h"

namespace tarn::scenes {

// "AvatarItem", "AvatarNickNameItem", "EmojiItem", "Coin".
void RegisterProfileTemplates();

// The badge at (x, y) under parent, and its overlays as roots of the scene above everything the
// builder made before (panel depths from overlayDepth up).
PlayerProfileiConScript* BuildProfileBadge(GameObject* parent, Vector3 at, int overlayDepth);

// Both panels start hidden.
EmojiScreenScript* BuildEmojiScreen(int depth);
KeyBoardCreen* BuildKeyBoard(int depth);

}  // namespace tarn::scenes
