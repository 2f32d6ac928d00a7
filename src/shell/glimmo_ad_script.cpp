/*
 * Runs the promotion panel's two buttons. Closing only deactivates the panel, so it can be shown
 * again; installing hands the link to the device and leaves the panel open.
 */
#include "shell/glimmo_ad_script.h"

#include "platform/device.h"
#include "shell/release_settings.h"

namespace tarn {

void GlimmoAdScript::Start() {
  if (m_CloseButton) m_CloseButton->AddOnClick(this, &GlimmoAdScript::ClosedButtonOnTap);
  if (m_InstallNowButton)
    m_InstallNowButton->AddOnClick(this, &GlimmoAdScript::InstallNowButtonOnTap);
}

void GlimmoAdScript::ClosedButtonOnTap(GameObject*) {
  gameObject()->SetActive(false);
}

void GlimmoAdScript::InstallNowButtonOnTap(GameObject*) {
  CurrentDevice().OpenURL(ReleaseSettings::PromotionLink());
}

}  // namespace tarn
