/*
 * Starts the game as a child process with pipes on its standard streams and drives it in numbered
 * batches. Send writes the lines followed by a print of a marker unique to the batch. A reader
 * thread splits the output into timed lines and queues them under a mutex, and Await takes lines
 * off that queue until the marker turns up. Lines taken are gone, so batches have to be awaited in
 * the order they were sent.
 */
#include "game_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/json.h"
#include "profile/default_local_storage.h"
#include "profile/local_storage_keys.h"
#include "runtime/storage/sqlite_store.h"

namespace tarn::testing {

void SeedDevice(const Device& device) {
  std::filesystem::remove_all(device.dataDir);
  std::filesystem::create_directories(device.dataDir);
  if (device.id.empty()) return;
  storage::SqliteStore store(device.dataDir);
  DefaultLocalStorage local(store);
  local.SetString(LocalStorageKeys::PLAYER_NAME, device.name);
  local.SetBool(LocalStorageKeys::IS_PROFILE_INIT, true);
  local.SetString(LocalStorageKeys::PLAYER_UID, device.id);
  local.SetBool("IsShowPrivacy", false);  // seen on the first visit of the menu
  if (!device.friends.empty())
    local.SetStringArray(LocalStorageKeys::PLAYER_FRIENDS_LIST, device.friends);
}

GameProcess::GameProcess(std::string label, const Device& device, const std::string& serverUrl,
                         const std::string& scene)
    : label_(std::move(label)) {
  int toGame[2], fromGame[2];
  if (pipe(toGame) != 0 || pipe(fromGame) != 0) return;
  std::vector<std::string> args = {TARN_PATH,    "--headless",   "--realtime", "--seed",  "1",
                                   "--data-dir", device.dataDir, "--server",   serverUrl, "--scene",
                                   scene,        "--script",     "-"};
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toGame[0], STDIN_FILENO);
    dup2(fromGame[1], STDOUT_FILENO);
    dup2(fromGame[1], STDERR_FILENO);
    // After dup2 the originals are surplus. Were the child to keep its copy of toGame[1], it would
    // never see the end of its own input.
    for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1]}) close(fd);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  // With the parent's copy of the writing end closed, read reports the end once the game's side is
  // gone.
  close(toGame[0]);
  close(fromGame[1]);
  in_ = toGame[1];
  out_ = fromGame[0];
  // Writing to a game that has quit then returns an error instead of ending the test process.
  signal(SIGPIPE, SIG_IGN);
  reader_ = std::thread([this] { ReadOutput(); });
}

// The kill comes before the join because the reader returns only when the output ends, and out_ is
// closed last because the reader uses it. After Finish pid_ is -1 and the kill is skipped.
GameProcess::~GameProcess() {
  if (pid_ > 0) {
    if (in_ >= 0) close(in_);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (reader_.joinable()) reader_.join();
  if (out_ >= 0) close(out_);
}

// A piece without its newline waits in buffer for the next read: "ab\ncd" queues "ab" and keeps
// "cd".
void GameProcess::ReadOutput() {
  std::string buffer;
  char chunk[4096];
  for (ssize_t got; (got = read(out_, chunk, sizeof chunk)) > 0;) {
    buffer.append(chunk, static_cast<size_t>(got));
    std::lock_guard lock(mutex_);
    for (size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1))
      lines_.push_back({buffer.substr(0, end), Clock::now()});
    arrived_.notify_all();
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  arrived_.notify_all();
}

bool GameProcess::NextLine(Line& line, Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // Lines still queued when the output ends are handed out first; false means the deadline passed
  // or nothing is left.
  if (!arrived_.wait_until(lock, deadline, [&] { return !lines_.empty() || ended_; })) return false;
  if (lines_.empty()) return false;
  line = std::move(lines_.front());
  lines_.pop_front();
  return true;
}

std::string GameProcess::Marker(int batch) const {
  return "@@" + label_ + "-" + std::to_string(batch);
}

int GameProcess::Send(const std::string& lines) {
  const int batch = ++batches_;
  const std::string text = lines + "\nprint \"" + Marker(batch) + "\"\n";
  if (in_ >= 0) (void)!write(in_, text.data(), text.size());
  return batch;
}

// Whatever came before the marker lands in lastBatch_, and on failure also in failure_, which is
// how the game's own message gets there.
bool GameProcess::Await(int batch, std::vector<std::pair<std::string, Clock::time_point>>* printed,
                        std::chrono::milliseconds timeout) {
  failure_.clear();
  lastBatch_.clear();
  const auto deadline = Clock::now() + timeout;
  Line line;
  while (NextLine(line, deadline)) {
    if (line.text == Marker(batch)) return true;
    if (printed) printed->emplace_back(line.text, line.at);
    lastBatch_.push_back(line.text);
  }
  failure_ = label_ + ": ";
  for (const std::string& l : lastBatch_) failure_ += l + "\n";
  if (lastBatch_.empty()) failure_ += "no answer in time";
  return false;
}

bool GameProcess::Run(const std::string& lines, std::chrono::milliseconds timeout) {
  return Await(Send(lines), nullptr, timeout);
}

// Failures come back in angle brackets, so a comparison in a test prints the reason.
std::string GameProcess::Text(const std::string& path) {
  if (!Run("dump " + path)) return "<" + failure_ + ">";
  std::string json;
  for (const std::string& l : lastBatch_) json += l + "\n";
  const std::optional<Json> dumped = ParseJson(json);
  if (!dumped || !dumped->is_object() || !dumped->contains("text")) return "<no text>";
  return (*dumped)["text"].get<std::string>();
}

// Closing the input ends the script. The result is -1 when a signal ended the game, and resetting
// pid_ keeps the destructor from signalling a number the system may have reused.
int GameProcess::Finish() {
  if (in_ >= 0) close(in_);
  in_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tarn::testing
