/*
 * Takes a typed player id through a chain of checks and adds it as a friend. A tap on add refuses,
 * in turn, an empty id, one shorter than kShortestId, the player's own and one whose getPlayerID
 * part is not an integer; each refusal shows an alert and leaves the panel open. An id that passes
 * them all is added, after which the list is refreshed and the panel hides.
 */
#include "social/add_friend_screen.h"

#include "identity/identity.h"
#include "platform/alerts.h"
#include "profile/player_profile.h"
#include "profile/util.h"
#include "shell/bind_taps.h"
#include "social/show_friend_screen.h"

namespace tarn {
namespace {

constexpr size_t kShortestId = 9;

bool IsBlank(char c) {
  // The range '\t' to '\r' is codes 9 to 13: tab, line feed, vertical tab, form feed and carriage
  // return.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void AddFriendScreen::Start() {
  BindTaps(this, {{m_ClosedButton, &AddFriendScreen::ClosedButtonOnTap},
                  {m_AddButton, &AddFriendScreen::AddButtonOnTap}});
}

void AddFriendScreen::OnEnable() {
  if (UIInput* input = m_AddPlayerIdInput.get()) {
    input->SetValue("");
    input->defaultText = "enter friend ID";
    input->SetSelected(true);
  }
}

void AddFriendScreen::PlayTap() {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
}

void AddFriendScreen::ClosedButtonOnTap(GameObject*) {
  PlayTap();
  gameObject()->SetActive(false);
}

// Strips blanks, then at most one sign, and needs at least one digit and nothing else: " +42 "
// passes, while "-", "+-4" and "4 2" fail. Size is not checked, so a number too large for an int
// passes too.
bool AddFriendScreen::ParsesAsInteger(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

void AddFriendScreen::AddButtonOnTap(GameObject*) {
  PlayTap();
  const std::string id = m_AddPlayerIdInput ? m_AddPlayerIdInput->value : std::string();
  if (id.empty()) return ShowAlert("Alert", "Please enter a valid player id!", {"Ok"});
  if (identity::Length(id) < kShortestId)
    return ShowAlert("Alert", "Name must be more than 9 characters!", {"Ok"});
  if (id == PlayerProfile::PlayerUID() || !ParsesAsInteger(Util::getPlayerID(id)))
    return ShowAlert("", "Please enter a valid player id!", {"Okay"});
  PlayerProfile::AddFriend(id);
  if (showFriendScreen) showFriendScreen->RefreshList();
  gameObject()->SetActive(false);
}

}  // namespace tarn
