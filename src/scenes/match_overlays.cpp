// The pause screen and the results podium of the match scene.
#include "scenes/match_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

// Scale goes to the button and also multiplies the caption's font size and width: at 0.5 the text
// is 20 in a box 150 wide. The box height stays 60 whatever the scale.
UIButton* AddPillButton(GameObject* parent, std::string name, std::string sprite, Vector3 at,
                        std::string caption, Color textColor, float scale = 1) {
  UIButton* button = AddButton(parent, std::move(name), std::move(sprite), at, 5, scale);
  AddLabel(button->gameObject(), "caption", std::move(caption), {0, 5, 0}, 6, 40 * scale, textColor,
           {300 * scale, 60}, true);
  return button;
}

// The winner flag picks the art and the height, 0 or -140 inside the table, while index goes into
// the object's name alone; callers must keep the two in step. Both texts start empty and are
// reached later through the PodiumRow's fields.
PodiumRow* AddRow(GameObject* table, int index, bool winner) {
  GameObject* row =
      Place(table, "arrRows_" + std::to_string(index), {0, winner ? 0.0f : -140.0f, 0});
  auto* script = row->AddComponent<PodiumRow>();
  AddSprite(row, "bg", winner ? "row_winner" : "row_loser", {}, 2, 0.9f);
  AddSprite(row, "medal", winner ? "medal_gold" : "medal_silver", {-222, 2, 0}, 3, 0.8f);
  UILabel* name = AddLabel(row, "lbl_Name", "", {-30, 4, 0}, 3, 36, palette::kInk, {300, 56}, true);
  // Names of different lengths then start at the same place beside the medal.
  name->alignment = UILabel::Alignment::Left;
  script->lbl_Name = name;
  script->lbl_Status =
      AddLabel(row, "lbl_Status", "", {190, 4, 0}, 3, 30, palette::kInk, {150, 50});
  return script;
}

}  // namespace

// Builds the screen complete but switched off, with the script's fields pointing at its parts. Its
// layer, 20, lies between the set-up screen's 10 and the podium's 30.
PauseScreenScript* BuildPauseScreen(GameObject* parent, SoundManager* sounds) {
  GameObject* screen = AddPanel(parent, "pauseScreenScript", 20);
  auto* pause = screen->AddComponent<PauseScreenScript>();
  pause->soundManager = sounds;
  UISprite* backdrop = AddBackdrop(screen, "m_Trancparact", 0);
  // The button goes on the backdrop itself, so a tap outside the panel can be told from one on the
  // panel, whose collider must keep the same 600 by 660 size as its sprite.
  pause->m_Trancparact = backdrop->gameObject()->AddComponent<UIButton>();
  UISprite* bg = AddSizedSprite(screen, "bgSprite", "panel_medium", {0, 0, 0}, 1, {600, 660});
  bg->gameObject()->AddComponent<BoxCollider>()->size = {600, 660};  // taps on the panel stay here
  pause->bgSprite = bg;
  // The panel is 660 high and centred on 0, so y 330 puts the ribbon across its top edge; a change
  // of height must move both the ribbon and its title.
  AddSprite(screen, "header", "panel_header", {0, 330, 0}, 2, 0.9f);
  pause->lbl_Pause =
      AddLabel(screen, "lbl_Pause", "Paused", {0, 336, 0}, 3, 48, palette::kCream, {400, 64}, true);
  // Online the alert, between the ribbon and the switches, takes the title's place: the ribbon's
  // online title is shown and hidden with it.
  pause->lbl_Alert = AddLabel(screen, "lbl_Alert", "The match goes on while you are here",
                              {0, 230, 0}, 3, 28, palette::kInk, {520, 80}, true);
  pause->lbl_Alert->wrap = true;
  // As a child of the alert this title sits at 230 + 106 = 336, exactly where lbl_Pause is. Moving
  // either label means adjusting the 106, and lbl_Pause has to be hidden while the alert shows or
  // the two titles overlap.
  AddLabel(pause->lbl_Alert->gameObject(), "lbl_Title", "Online", {0, 106, 0}, 3, 48,
           palette::kCream, {400, 64}, true);
  pause->m_SFXButton = AddButton(screen, "m_SFXButton", "SoundOnButton", {-90, 120, 0}, 4);
  pause->m_MusicButton = AddButton(screen, "m_MusicButton", "MusicOnButton", {90, 120, 0}, 4);
  AddLabel(screen, "sfx_caption", "Sound", {-90, 35, 0}, 3, 28, palette::kInk, {160, 40}, true);
  AddLabel(screen, "music_caption", "Music", {90, 35, 0}, 3, 28, palette::kInk, {160, 40}, true);
  pause->m_ResumeButton =
      AddPillButton(screen, "m_ResumeButton", "btn_green", {0, -90, 0}, "Resume", Color::White());
  pause->m_MainMenuButton = AddPillButton(screen, "m_MainMenuButton", "btn_teal", {0, -225, 0},
                                          "Main menu", palette::kCream);
  screen->SetActive(false);
  return pause;
}

// Builds the results screen switched off, with neutral texts, so whoever shows it must fill in the
// winner and the rows first.
PodiumScreen* BuildPodium(GameObject* parent, SoundManager* sounds) {
  GameObject* screen = AddPanel(parent, "podiumScreen", 30);
  auto* podium = screen->AddComponent<PodiumScreen>();
  podium->soundManager = sounds;
  AddBackdrop(screen, "overlay", 0, 0.8f);
  // Above the bottom banner: the panel spans -510 to 370.
  AddSprite(screen, "light_rays", "light_rays", {0, 330, 0}, 1, 0.9f)->color = palette::kGoldLight;
  AddSizedSprite(screen, "bg", "panel_large", {0, -70, 0}, 2, {600, 880});
  AddSprite(screen, "confetti", "confetti", {0, 390, 0}, 3, 0.9f);
  AddSprite(screen, "trophy", "trophy", {0, 390, 0}, 4, 0.75f);
  AddSprite(screen, "podium", "podium", {0, 170, 0}, 4, 0.75f);
  UILabel* winner = AddLabel(screen, "lbl_Winner", "Match over", {0, 10, 0}, 5, 52, palette::kInk,
                             {520, 70}, true);
  podium->lbl_Winner = winner;
  // The message is centred at -110 and the winner's row at -100, so they would overlap if shown
  // together; the message therefore starts hidden.
  UILabel* message =
      AddLabel(screen, "lbl_MsgWinner", "", {0, -110, 0}, 5, 36, palette::kInk, {520, 60}, true);
  message->gameObject()->SetActive(false);
  podium->lbl_MsgWinner = message;

  GameObject* table = Place(screen, "table", {0, -100, 0});
  podium->table = table->AddComponent<UITable>();
  // The order matters: entry 0 is the winner's gold row and entry 1 the loser's silver row, 140
  // lower.
  podium->arrRows = {AddRow(table, 0, true), AddRow(table, 1, false)};

  podium->m_HomeButton = AddButton(screen, "m_HomeButton", "btn_home", {-110, -405, 0}, 5, 1.1f);
  // Stands midway between home at -110 and replay at 110, close enough to crowd them, and starts
  // hidden, which leaves the home and replay pair as the default.
  podium->m_OnLineHomeButton =
      AddButton(screen, "m_OnLineHomeButton", "btn_home", {0, -405, 0}, 5, 1.1f);
  podium->m_ReplayButton =
      AddButton(screen, "m_ReplayButton", "btn_replay", {110, -405, 0}, 5, 1.1f);
  podium->m_OnLineHomeButton->gameObject()->SetActive(false);
  screen->SetActive(false);
  return podium;
}

}  // namespace tarn::scenes
