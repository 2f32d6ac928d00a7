/*
 * Counts what the server does in atomics and renders them as Prometheus text. The recording
 * methods can be called from several threads without a lock. Their relaxed order is enough because
 * no other data is published through the counters. Render loads the values one after another, so a
 * page may mix slightly different moments. ServerMetrics gives the process its one shared
 * instance.
 */
#include "metrics.h"

#include <cstdio>

namespace tarn::server {
namespace {

// The names become the reason label in Render. Count isn't a reason but the number of them, which
// ends the loop there.
const char* DropName(Drop reason) {
  switch (reason) {
    case Drop::RateLimited:
      return "rate_limited";
    case Drop::SlowConsumer:
      return "slow_consumer";
    case Drop::TooLarge:
      return "too_large";
    case Drop::HandshakeTimeout:
      return "handshake_timeout";
    case Drop::IdleTimeout:
      return "idle_timeout";
    case Drop::SlowFrame:
      return "slow_frame";
    case Drop::Busy:
      return "busy";
    case Drop::HostConnections:
      return "host_connections";
    case Drop::NameGuess:
      return "name_guess";
    case Drop::ClaimLimit:
      return "claim_limit";
    case Drop::RefusedCalls:
      return "refused_calls";
    case Drop::NoDescriptors:
      return "no_descriptors";
    case Drop::Count:
      break;
  }
  return "other";
}

// The labels come with their braces, or empty for a metric without labels. Nine significant digits
// are kept: 48213 stays 48213, while 1234567890 becomes 1.23456789e+09, which the format allows.
void Line(std::string& out, const char* name, const std::string& labels, double value) {
  char number[64];
  std::snprintf(number, sizeof number, "%.9g", value);
  out += name;
  out += labels;
  out += ' ';
  out += number;
  out += '\n';
}

// Goes out once per metric, before its first Line; lines that differ only in labels share it.
void Header(std::string& out, const char* name, const char* type, const char* help) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void Metrics::ConnectionOpened(Path path) {
  connections_[size_t(path)].fetch_add(1, std::memory_order_relaxed);
  connectionsTotal_.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::ConnectionClosed(Path path) {
  // Must pair with one ConnectionOpened for the same path, or the gauge drifts. The total isn't
  // touched, since a counter may only grow.
  connections_[size_t(path)].fetch_sub(1, std::memory_order_relaxed);
}

void Metrics::Dropped(Drop reason) {
  drops_[size_t(reason)].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::ErrorSent(net::protocol::ErrorCode code) {
  const auto index = size_t(code);
  // A code beyond the array is left uncounted instead of writing past its end.
  if (index < errors_.size()) errors_[index].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::ObserveRelay(std::chrono::nanoseconds latency) {
  const double seconds = std::chrono::duration<double>(latency).count();
  // Finds the first bound that isn't below the latency. With bounds of 1 and 5, say, 3 goes to
  // index 1, exactly 5 also to index 1, and 7 to index 2, the extra slot after the last bound.
  // Only this one bucket is raised; Render does the summing.
  size_t bucket = 0;
  while (bucket < kBounds.size() && seconds > kBounds[bucket]) ++bucket;
  buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
  // Summed as whole nanoseconds and turned into seconds only in Render: 1500000 comes out as
  // 0.0015.
  latencySumNs_.fetch_add(latency.count(), std::memory_order_relaxed);
}

int64_t Metrics::Connections(Path path) const {
  return connections_[size_t(path)].load(std::memory_order_relaxed);
}

std::string Metrics::Render() const {
  std::string out;
  Header(out, "tarn_connections", "gauge", "Open WebSocket connections by path.");
  Line(out, "tarn_connections", "{path=\"game\"}", double(Connections(Path::Game)));
  Line(out, "tarn_connections", "{path=\"chat\"}", double(Connections(Path::Chat)));
  Header(out, "tarn_connections_total", "counter", "WebSocket connections accepted.");
  Line(out, "tarn_connections_total", "", double(connectionsTotal_.load()));
  Header(out, "tarn_rooms", "gauge", "Rooms that exist now.");
  Line(out, "tarn_rooms", "", double(Rooms()));
  Header(out, "tarn_messages_in_total", "counter", "Frames read from clients.");
  Line(out, "tarn_messages_in_total", "", double(messagesIn_.load()));
  Header(out, "tarn_messages_out_total", "counter", "Frames written to clients.");
  Line(out, "tarn_messages_out_total", "", double(messagesOut_.load()));
  Header(out, "tarn_drops_total", "counter",
         "Connections, frames or requests dropped or refused by the server.");
  // Reasons that never occurred are written too, with 0, so their series exist from the start.
  for (size_t i = 0; i < size_t(Drop::Count); ++i)
    Line(out, "tarn_drops_total", std::string("{reason=\"") + DropName(Drop(i)) + "\"}",
         double(drops_[i].load()));
  Header(out, "tarn_claims_expired_total", "counter",
         "Chat user id claims deleted after going unused for the expiry time.");
  Line(out, "tarn_claims_expired_total", "", double(claimsExpired_.load()));
  // A negative value leaves both cluster metrics out; 0 is still shown, as a node whose Redis
  // doesn't answer.
  if (const int64_t up = clusterUp_.load(); up >= 0) {
    Header(out, "tarn_cluster_up", "gauge", "1 while Redis answers this node of a cluster.");
    Line(out, "tarn_cluster_up", "", double(up));
    Header(out, "tarn_redirects_total", "counter", "Players sent to a room of another node.");
    Line(out, "tarn_redirects_total", "", double(redirects_.load()));
  }
  Header(out, "tarn_spins_total", "counter",
         "Times an I/O thread polled for up to spin-us before sleeping.");
  Line(out, "tarn_spins_total", "", double(spins_.load()));
  Header(out, "tarn_errors_total", "counter", "Error replies sent, by code.");
  // Code 0 isn't listed, and numbers without a name are skipped, so gaps between the codes leave
  // no empty labels.
  for (size_t i = 1; i < errors_.size(); ++i) {
    const auto name = net::protocol::CodeName(net::protocol::ErrorCode(i));
    if (name.empty()) continue;
    Line(out, "tarn_errors_total", "{code=\"" + std::string(name) + "\"}",
         double(errors_[i].load()));
  }
  Header(out, "tarn_relay_latency_seconds", "histogram",
         "Remote call read to relayed write done, per recipient.");
  // Histogram buckets in this format include all smaller ones: stored counts of 3, 2 and 1 are
  // written as 3, 5 and 6.
  int64_t cumulative = 0;
  // Runs one step past the bounds to reach the extra slot, which is written as +Inf.
  for (size_t i = 0; i <= kBounds.size(); ++i) {
    cumulative += buckets_[i].load();
    char bound[32];
    if (i < kBounds.size())
      std::snprintf(bound, sizeof bound, "%g", kBounds[i]);
    else
      std::snprintf(bound, sizeof bound, "+Inf");
    Line(out, "tarn_relay_latency_seconds_bucket", std::string("{le=\"") + bound + "\"}",
         double(cumulative));
  }
  Line(out, "tarn_relay_latency_seconds_sum", "", double(latencySumNs_.load()) / 1e9);
  // Uses the running total, so the count equals the +Inf bucket even when latencies are recorded
  // during rendering.
  Line(out, "tarn_relay_latency_seconds_count", "", double(cumulative));
  return out;
}

Metrics& ServerMetrics() {
  // Created on the first call; the language makes that safe when several threads arrive at once.
  static Metrics metrics;
  return metrics;
}

}  // namespace tarn::server
