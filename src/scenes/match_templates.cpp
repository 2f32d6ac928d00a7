// The templates the match creates pieces and capture banners from.
#include "board/kelv_goti_script.h"
#include "board/multiple_kill_script.h"
#include "board/particle_effect.h"
#include "scenes/match_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

// A piece: the tappable base, the body in the side's colour, the goat and tiger icons and the
// selection ring drawn under the body.
GameObject* BuildPiece(GameObject* parent) {
  GameObject* piece = Place(parent, "Goti");
  auto* goti = piece->AddComponent<Kelv_GotiScript>();
  UISprite* ring = AddSprite(piece, "ringSprite", "piece_ring", {}, 19);
  ring->color = palette::kGoldLight;
  ring->gameObject()->SetActive(false);
  goti->ringSprite = ring;
  UISprite* base = AddSprite(piece, "gotu", "piece_base", {}, 20);
  auto* area = base->gameObject()->AddComponent<BoxCollider>();
  area->size = {72, 72};
  goti->gotu = base;
  goti->boxCollider = area;
  goti->Color_Bg = AddSprite(piece, "Color_Bg", "piece_body", {0, 2, 0}, 21);
  goti->m_Goat_iCon = AddSprite(piece, "m_Goat_iCon", "Goat-black", {0, 2, 0}, 22)->gameObject();
  GameObject* tiger = AddSprite(piece, "m_Tiger_iCon", "Tiger-black", {0, 2, 0}, 22)->gameObject();
  tiger->SetActive(false);
  goti->m_Tiger_iCon = tiger;
  return piece;
}

GameObject* BuildKillBanner(GameObject* parent) {
  // Its own draw layer keeps it over every piece, however high a selection has raised them.
  GameObject* banner = AddPanel(parent, "MultipleKill", 4);
  auto* kill = banner->AddComponent<MultipleKillScript>();
  AddSprite(banner, "bg", "banner_kill", {}, 0, 0.8f);
  UILabel* label =
      AddLabel(banner, "lbl_KillCount", "", {0, 3, 0}, 1, 32, Color::White(), {160, 44}, true);
  label->shadow = true;
  kill->lbl_KillCount = label;
  return banner;
}

// The sparks where a captured piece was, over the pieces around it.
GameObject* BuildCaptureSparks(GameObject* parent) {
  GameObject* sparks = AddPanel(parent, kCaptureSparks, 3);
  auto* effect = sparks->AddComponent<ParticleEffect>();
  effect->color = palette::kGoldLight;
  sparks->AddComponent<ParticleSortLayerScript>();
  return sparks;
}

}  // namespace

void RegisterMatchTemplates() {
  RegisterTemplate(kCaptureSparks, BuildCaptureSparks);
  RegisterTemplate("Goti", BuildPiece);
  RegisterTemplate("MultipleKill", BuildKillBanner);
}

}  // namespace tarn::scenes
