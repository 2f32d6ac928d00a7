/*
 * Composes the shared screen parts from the plain widget helpers, sets the few fields those
 * helpers leave alone, and returns the piece a caller still has to fill or wire. Captions, titles
 * and field texts are children of their sprite and lie one depth above it, so they move with it
 * and draw on top. Nothing is remembered between calls.
 */
#include "scenes/screen_parts.h"

#include "scenes/widgets.h"

namespace tarn::scenes {

UILabel* Shadowed(UILabel* label) {
  label->shadow = true;
  label->shadowColor = kTextShadow;
  return label;
}

GameObject* AddOverlay(GameObject* parent, std::string name, int depth, bool backdrop) {
  GameObject* overlay = AddPanel(parent, std::move(name), depth);
  if (backdrop) AddBackdrop(overlay, "Backdrop", 0, 0.8f);
  overlay->SetActive(false);
  return overlay;
}

// Light text is told by its channel sum: white gives 3.0 and gets the shadow, kInk gives about
// 0.48 and does not. fontSize is not multiplied by scale, so a caller who shrinks the button has
// to pick a fitting size as well.
UIButton* AddCaptionButton(GameObject* parent, std::string name, std::string sprite,
                           std::string caption, Vector3 at, int depth, Color textColor,
                           float fontSize, float scale) {
  UIButton* button = AddButton(parent, std::move(name), std::move(sprite), at, depth, scale);
  // The width is read after AddButton has applied the scale, so a sprite 300 wide at scale 0.5
  // gives a text box of 129.
  const auto* body = button->GetComponent<UISprite>();
  UILabel* text =
      AddLabel(button->gameObject(), "lbl_Text", std::move(caption), {0, 5 * scale, 0}, depth + 1,
               fontSize, textColor, {body->width * 0.86f, fontSize * 1.4f}, true);
  // Light text gets the soft shadow; dark text on parchment and gold does not.
  if (textColor.r + textColor.g + textColor.b > 2.4f) Shadowed(text);
  return button;
}

UILabel* AddRibbon(GameObject* parent, std::string title, float panelTop, int depth) {
  UISprite* ribbon = AddSprite(parent, "Ribbon", "panel_header", {0, panelTop, 0}, depth);
  UILabel* text = AddLabel(ribbon->gameObject(), "lbl_Title", std::move(title), {0, 6, 0},
                           depth + 1, 40, kTextOnDark, {380, 60}, true);
  return Shadowed(text);
}

UILabel* AddParagraph(GameObject* parent, std::string name, std::string text, Vector3 at, int depth,
                      float fontSize, Color color, Vector2 box) {
  UILabel* label =
      AddLabel(parent, std::move(name), std::move(text), at, depth, fontSize, color, box);
  label->wrap = true;
  label->lineSpacing = 1.3f;
  return label;
}

UIInput* AddInputField(GameObject* parent, std::string name, std::string labelName, Vector3 at,
                       int depth, Vector2 size, std::string placeholder) {
  UISprite* plate = AddSizedSprite(parent, std::move(name), "input_field", at, depth, size);
  GameObject* field = plate->gameObject();
  // Without a collider of the plate's size the field would have no area to tap.
  field->AddComponent<BoxCollider>()->size = size;
  auto* input = field->AddComponent<UIInput>();
  input->defaultText = std::move(placeholder);
  input->activeColor = palette::kInk;
  // The font follows the plate: a field 100 high gets size 42. The box leaves 24 free at each side
  // and 8 above and below.
  input->label = AddLabel(field, std::move(labelName), "", {0, 2, 0}, depth + 1, size.y * 0.42f,
                          palette::kInk, {size.x - 48, size.y - 16}, true);
  return input;
}

}  // namespace tarn::scenes
