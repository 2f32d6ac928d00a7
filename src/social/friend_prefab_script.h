// One row of the friends list: the friend's name and id, a status dot, and either a delete or an
// invite button (with the mark that shows an invite went out).
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class FriendPrefabScript : public Component {
 public:
  static constexpr Color kOffline = Color::Grey(0.5f);
  static constexpr Color kOnline{0, 1, 0, 1};
  static constexpr Color kPlaying{1, 1, 0, 1};

  Ref<UILabel> lbl_Name;
  Ref<UILabel> lbl_Id;
  Ref<UISprite> m_Status;
  Ref<UIButton> m_DeleteButton;
  Ref<UIButton> m_SendInviteButton;
  Ref<UISprite> m_TickMark;
  std::string sId;

  // The latest status update, when it was about this friend, wins over lastStatus.
  void InitRow(const std::string& name, const std::string& id, int lastStatus);
  // Offline grey, online green, playing yellow; any other status leaves the dot as it is.
  void UpdateStatus(int status);
  // The sent mark shows at once and fades after 2 s; the invite button comes back after 3 s.
  void ShowInviteSent();
};

}  // namespace tarn
