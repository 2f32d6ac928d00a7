// One headless tarn process on the wall clock, driven line by line through its script on
// standard input; each batch of lines ends in a marker the game prints once it got there.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarn::testing {

// A player's device as it would be after its first visit of the lobby: name, player id and
// friends, in a fresh data folder.
struct Device {
  std::string dataDir;
  std::string name, id;
  std::vector<std::string> friends;
};
// Makes the folder and stores the profile there (nothing when id is empty).
void SeedDevice(const Device& device);

class GameProcess {
 public:
  GameProcess(std::string label, const Device& device, const std::string& serverUrl,
              const std::string& scene);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  using Clock = std::chrono::steady_clock;

  // Runs the lines; false when a line failed (the game's message is in failure()) or the batch
  // took longer than timeout.
  bool Run(const std::string& lines, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The same in two halves, so that other games can act meanwhile: Send returns at once, Await
  // waits for the batch to end and tells when the game printed each "print" line of it.
  int Send(const std::string& lines);
  bool Await(int batch, std::vector<std::pair<std::string, Clock::time_point>>* printed = nullptr,
             std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The text of the label at path.
  std::string Text(const std::string& path);
  // Ends the script and waits for the game to quit; its exit status.
  int Finish();

  const std::string& failure() const { return failure_; }
  const std::string& label() const { return label_; }

 private:
  struct Line {
    std::string text;
    Clock::time_point at;
  };
  // Lines as the game writes them, each with the time it came (read on a thread of its own).
  void ReadOutput();
  bool NextLine(Line& line, Clock::time_point deadline);
  std::string Marker(int batch) const;

  std::string label_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  int batches_ = 0;
  std::vector<std::string> lastBatch_;
  std::string failure_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Line> lines_;
  bool ended_ = false;
  std::thread reader_;
};

}  // namespace tarn::testing
