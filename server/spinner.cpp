/*
 * Keeps an io_context's thread from sleeping between closely spaced bursts: Handled feeds each
 * idle gap to the rule and, once that says spin, starts a chain of Poll handlers that repost
 * themselves until pollUntil_.
 */
#include "spinner.h"

#include <boost/asio/post.hpp>

#include "metrics.h"

namespace tarn::server {

boost::asio::execution_context::id Spinner::id;

Spinner::Spinner(boost::asio::execution_context& context)
    : service(context), io_(static_cast<boost::asio::io_context&>(context)) {}

Spinner& Spinner::Of(boost::asio::io_context& io, Clock::duration window) {
  auto& spinner = boost::asio::use_service<Spinner>(io);
  if (!spinner.set_) {
    spinner.set_ = true;
    spinner.rule_ = SpinRule(window);
  }
  return spinner;
}

void Spinner::Handled(Clock::time_point began) {
  if (rule_.Window() == Clock::duration::zero()) return;
  const auto now = Clock::now();
  rule_.Idled(began - idleSince_);
  idleSince_ = now;
  if (!rule_.Spin()) return;
  pollUntil_ = now + rule_.Window();
  // A running chain reads the new pollUntil_ by itself, so a burst during polling prolongs it
  // rather than starting a second.
  if (polling_) return;
  polling_ = true;
  ServerMetrics().Spun();
  boost::asio::post(io_, [this] { Poll(); });
}

void Spinner::Poll() {
  if (Clock::now() < pollUntil_) return boost::asio::post(io_, [this] { Poll(); });
  polling_ = false;
}

}  // namespace tarn::server
