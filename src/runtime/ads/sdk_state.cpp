/*
 * Answers advert loads through a coroutine on the house-ads host, settling whether a load fills at
 * the moment it is requested, from the running count of requests, and holding back only the
 * answer, which is dropped if another load has begun since.
 */
#include "runtime/ads/sdk_state.h"

#include <algorithm>
#include <cmath>

#include "runtime/ads/house_views.h"

namespace tarn::ads::detail {
namespace {

Routine AnswerLater(std::weak_ptr<bool> alive, const uint64_t* serial, uint64_t expected,
                    double delay, bool filled, std::string message, Loader::Done done) {
  co_await WaitForSecondsRealtime{static_cast<float>(delay)};
  // The order matters: serial points into the loader, so it may be read only after alive has shown
  // that the loader still exists.
  if (alive.expired() || *serial != expected) co_return;
  done(filled, message);
}

}  // namespace

bool SdkState::RecordRequest(RequestRecord record) {
  requests.push_back(std::move(record));
  if (!initialized) return false;
  const double rate = std::clamp(options.fillRate, 0.0, 1.0);
  // At a rate of 0.5 the floors for requests 1 to 4 are 0, 1, 1, 2, so the second and fourth fill.
  const auto n = static_cast<double>(requests.size());
  // A small allowance so that rates such as 0.1 x 10 come out whole.
  return std::floor(n * rate + 1e-9) > std::floor((n - 1) * rate + 1e-9);
}

Loader::Loader(std::shared_ptr<SdkState> sdk, RequestRecord::Kind kind, std::string_view adUnitId)
    : sdk_(std::move(sdk)), kind_(kind), adUnitId_(adUnitId) {}

void Loader::Start(const AdRequest& request, Done done) {
  const bool initialized = sdk_->initialized;
  const bool filled = sdk_->RecordRequest({kind_, adUnitId_, request.testDevices});
  const std::string message = !initialized ? "The adverts SDK is not initialised"
                              : filled     ? ""
                                           : "No fill";
  const uint64_t serial = ++serial_;
  Host().StartCoroutine(AnswerLater(alive_, &serial_, serial, sdk_->options.fillDelay, filled,
                                    message, std::move(done)));
}

}  // namespace tarn::ads::detail
