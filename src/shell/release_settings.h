// Values a release build supplies: the advert account, its units and the test phone, and the
// links the game hands to other apps. Every value here has the shape of the real one.
#pragma once

#include <string>
#include <string_view>

namespace tarn {

struct ReleaseSettings {
  // Advert account: publisher~app for the app, publisher/unit for each unit.
  static constexpr std::string_view AdvertAppId = "tarn-pub-5203818847126553~6180297432";
  static constexpr std::string_view BannerAdUnitId = "tarn-pub-5203818847126553/3950762148";
  static constexpr std::string_view InterstitialAdUnitId = "tarn-pub-5203818847126553/7416053829";
  static constexpr std::string_view RewardVideoAdUnitId = "";
  // The test phone, as the adverts SDK reports it (32 hexadecimal digits).
  static constexpr std::string_view AdvertTestDeviceId = "3F2C9A7E51B04D6C8E1A2B3C4D5E6F70";

  // The splash screen's promotion opens the game catalogue app on the promoted game's page.
  static constexpr std::string_view PromotionScheme = "glimmo";
  static constexpr std::string_view PromotionHost = "catalogue";
  static constexpr std::string_view PromotedGameId = "24017";

  // This app's page in the phone's store (the settings screen's rate button).
  static constexpr std::string_view StorePageUrl =
      "https://apps.tarn-games.example/details?id=org.tarngames.tarn";
  // The profile's share button: a message recommending our other board game, with its page.
  static constexpr std::string_view ProfileShareUrl =
      "sms:?body=Try%20Pebble%20Race%2C%20the%20new%20board%20game%20from%20the%20makers%20of%"
      "20Tarn%3A%20https%3A%2F%2Fapps.tarn-games.example%2Fdetails%3Fid%3Dorg.tarngames."
      "pebblerace";

  // scheme://host/all/?jump_to=gamedetails&id=<game id>
  static std::string PromotionLink() {
    return std::string(PromotionScheme) + "://" + std::string(PromotionHost) +
           "/all/?jump_to=gamedetails&id=" + std::string(PromotedGameId);
  }
};

}  // namespace tarn
