// Parts the screens around the match share, so that splash, menu, exit, profile screens and the
// panels read as one style: overlays on their own draw layer, captioned pill buttons, the teal
// title ribbon on a panel's top edge, and paragraphs of text.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn::scenes {

// Text on the dark table and on teal, and its soft shadow.
inline constexpr Color kTextOnDark{1.0f, 0.953f, 0.859f, 1};
inline constexpr Color kTextShadow{0.02f, 0.08f, 0.1f, 0.55f};

// Gives light text the soft shadow that keeps it readable on the art; returns the label.
UILabel* Shadowed(UILabel* label);

// A hidden full-screen overlay on its own draw layer; with a backdrop the taps around its panel
// go nowhere. The overlay object is the screen (it carries the screen's component).
GameObject* AddOverlay(GameObject* parent, std::string name, int depth, bool backdrop = true);

// A pill or key button with its text ("lbl_Text") a little above the sprite's centre, where the
// body sits over its lip.
UIButton* AddCaptionButton(GameObject* parent, std::string name, std::string sprite,
                           std::string caption, Vector3 at, int depth, Color textColor,
                           float fontSize = 34, float scale = 1);

// The teal ribbon with a title across the top edge of a panel whose top is at panelTop.
UILabel* AddRibbon(GameObject* parent, std::string title, float panelTop, int depth);

// Wrapped, centred text in a box.
UILabel* AddParagraph(GameObject* parent, std::string name, std::string text, Vector3 at, int depth,
                      float fontSize, Color color, Vector2 box);

// A text field on the input plate, its text shown by a label of its own.
UIInput* AddInputField(GameObject* parent, std::string name, std::string labelName, Vector3 at,
                       int depth, Vector2 size, std::string placeholder);

}  // namespace tarn::scenes
