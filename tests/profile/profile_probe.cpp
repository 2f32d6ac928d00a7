// Test helper: one run of the game's profile code on the settings store of a data folder. Runs the
// commands of its command line in order and prints what they show, the alerts they open included,
// so that tests can follow the profile across restarts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine.h"
#include "profile/local_storage.h"
#include "profile/player_profile.h"
#include "runtime/storage/sqlite_store.h"
#include "runtime/ui/ui_system.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tarn_profile_probe DIR COMMAND...\n"
               "  profile | friends | keys | seed N | create NAME | rename NAME | coins N |\n"
               "  avatar N | privacy 0|1 | add-friend ID | delete-friend ID\n");
  return 2;
}

// Each open alert is printed as "alert|TITLE|MESSAGE|BUTTON[|BUTTON]" and closed with its first
// button, as a player would.
void AnswerAlerts() {
  auto& ui = tarn::ui::UiSystem::Shared();
  while (const tarn::ui::Alert* alert = ui.TopAlert()) {
    std::string line = "alert|" + alert->title + "|" + alert->message;
    for (const std::string& button : alert->buttons) line += "|" + button;
    std::printf("%s\n", line.c_str());
    ui.PressAlertButton(std::string(alert->buttons.front()));
  }
}

void PrintProfile() {
  using tarn::PlayerProfile;
  std::printf("Coins=%d\n", PlayerProfile::Coins());
  std::printf("AvatarIndex=%d\n", PlayerProfile::AvatarIndex());
  std::printf("AvatarName=%s\n", PlayerProfile::AvatarName().c_str());
  std::printf("IsShowPrivacy=%d\n", PlayerProfile::IsShowPrivacy() ? 1 : 0);
  std::printf("isProfileInit=%d\n", PlayerProfile::isProfileInit() ? 1 : 0);
  std::printf("PlayerName=%s\n", PlayerProfile::PlayerName().c_str());
  std::printf("PlayerUID=%s\n", PlayerProfile::PlayerUID().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  tarn::storage::SqliteStore store(argv[1]);
  tarn::InstallSettingsStore(&store);
  using tarn::PlayerProfile;
  for (int i = 2; i < argc; ++i) {
    const std::string command = argv[i];
    const char* argument = i + 1 < argc ? argv[i + 1] : nullptr;
    if (command == "profile") {
      PrintProfile();
    } else if (command == "friends") {
      for (const std::string& id : PlayerProfile::FriendsList())
        std::printf("friend=%s\n", id.c_str());
    } else if (command == "keys") {
      std::printf("__KEYS=%s\n", tarn::LocalStorage::Instance().GetString("__KEYS").c_str());
    } else if (!argument) {
      return Usage();
    } else {
      ++i;
      if (command == "seed")
        tarn::Random::InitState(static_cast<uint32_t>(std::strtoul(argument, nullptr, 10)));
      else if (command == "create")
        PlayerProfile::CreateProfile(argument);
      else if (command == "rename")
        PlayerProfile::PlayerName(argument);
      else if (command == "coins")
        PlayerProfile::Coins(std::atoi(argument));
      else if (command == "avatar")
        PlayerProfile::AvatarIndex(std::atoi(argument));
      else if (command == "privacy")
        PlayerProfile::IsShowPrivacy(std::atoi(argument) == 1);
      else if (command == "add-friend")
        PlayerProfile::AddFriend(argument);
      else if (command == "delete-friend")
        PlayerProfile::DeleteFriend(argument);
      else
        return Usage();
    }
    AnswerAlerts();
    std::fflush(stdout);
  }
  tarn::InstallSettingsStore(nullptr);
  return 0;
}
