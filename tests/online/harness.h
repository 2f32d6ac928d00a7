// The online tests' harness: headless tarn processes ("players") that a test drives by writing
// script lines to their standard input and reading what they print, against a real tarn-server
// on a free loopback port (support.h). A player on --realtime keeps running between lines, as a
// device would while its owner thinks.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.h"

namespace tarn::testing {

using namespace std::chrono_literals;

class Player {
 public:
  struct Options {
    // Empty: no --server, so the player finds or starts the embedded default server.
    std::string serverUrl;
    std::string scene = "OnLineModeScene";
    bool realtime = true;
    uint32_t seed = 1;
    // The device's data folder, kept afterwards (a device that has been used before, or one
    // that starts again); empty: a fresh one of its own, removed with the player.
    std::string dataDir;
    // Set in the player's environment (TARN_KEEPALIVE_SCALE, TARN_LOCAL_SERVER_PORT, ...).
    std::map<std::string, std::string> environment;
  };
  // Starts tarn headless; name labels its log.
  Player(std::string name, const Options& options);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Sends script lines ('\n'-separated) without waiting; Wait then waits until they have run.
  void Send(const std::string& lines);
  // True when everything sent has run; false when a line failed, the process ended or the
  // time-out passed (the log says which).
  bool Wait(std::chrono::milliseconds timeout = 60s);
  // True once everything sent has run (it does not wait).
  bool Done();
  bool Run(const std::string& lines, std::chrono::milliseconds timeout = 60s) {
    Send(lines);
    return Wait(timeout);
  }
  // The subtree at path, as the driver's dump prints it (null when it cannot be read).
  Json Dump(const std::string& path);
  std::string Text(const std::string& path);
  // The text of a direct child's label: "youPlayer" and "lbl_Name" is the side's name, where
  // the path youPlayer/lbl_Name would also match the bound player object's badge.
  std::string ChildText(const std::string& path, const std::string& child);

  void Kill();
  bool Alive();
  // Everything the process printed, for a failure message.
  std::string Log();
  const std::string& name() const { return name_; }

 private:
  void Read();

  std::string name_;
  std::string dataDir_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  int sent_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string stdout_, stderr_;
  size_t consumed_ = 0;  // stdout up to here belongs to earlier waits
  bool ended_ = false;
  std::thread reader_;
};

// Which side's piece stands on each point of a board: 'N' near (this device's), 'F' far.
using BoardState = std::map<int, char>;
BoardState ReadBoard(Player& player);
// The other device sees point k as 38 - k, and the sides swapped.
BoardState Mirrored(const BoardState& board);
std::string Describe(const BoardState& board);

// "Vertex_12-26" for point 12.
std::string Point(int k);

}  // namespace tarn::testing
