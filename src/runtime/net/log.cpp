/*
 * Writes the network code's debug lines to a replaceable sink, or to stderr without one, under a
 * mutex shared by the threads that log.
 */
#include "runtime/net/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace tarn::net {
namespace {

std::mutex sinkMutex;
std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

}  // namespace

void Log(std::string_view line) {
  // Held while the sink runs, so a sink must not call Log or SetLogSink.
  std::lock_guard lock(sinkMutex);
  if (Sink()) return Sink()(line);
  const std::string text = "tarn: net: " + std::string(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void SetLogSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(sinkMutex);
  Sink() = std::move(sink);
}

}  // namespace tarn::net
