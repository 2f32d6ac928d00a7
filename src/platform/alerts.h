// Native alert dialogs: a modal panel with a title, a message and one or two buttons.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarn {

// The callback receives the pressed button's text. A second alert shown while one is open
// waits behind it and opens when the first closes.
void ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
               std::function<void(const std::string&)> callback = {});
bool IsAlertOpen();

}  // namespace tarn
