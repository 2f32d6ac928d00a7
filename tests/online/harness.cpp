/*
 * Runs a child process and talks to it through three pipes. Script lines go to its standard input,
 * while a reader thread collects its output and errors under mutex_. Every Send ends with a
 * numbered marker that the script prints back; Wait looks for that marker past consumed_ and moves
 * consumed_ behind it. Dump brackets a printed subtree between two markers and parses it, and the
 * text and board helpers build on Dump.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace tarn::testing {
namespace {

// The third Send prints "@@done 3" and a line end. The searches include that line end, so marker 1
// does not match inside marker 12.
constexpr const char* kDone = "@@done ";
constexpr const char* kDumpStart = "@@dump";

}  // namespace

std::string Point(int k) {
  return "Vertex_" + std::to_string(k) + "-" + std::to_string(38 - k);
}

// dataDir_ is set only when the player makes its own folder, which is how the destructor knows
// whether to delete it. If a pipe cannot be made, pid_ stays -1 and no reader starts.
Player::Player(std::string name, const Options& options) : name_(std::move(name)) {
  std::string data = options.dataDir;
  if (data.empty()) {
    char pattern[] = "/tmp/tarn-online-test-XXXXXX";
    dataDir_ = mkdtemp(pattern);
    data = dataDir_ + "/data";
  }
  std::vector<std::string> args = {
      TARN_PATH,    "--headless", "--seed",  std::to_string(options.seed),
      "--data-dir", data,         "--scene", options.scene,
      "--script",   "-"};
  if (!options.serverUrl.empty()) args.insert(args.end(), {"--server", options.serverUrl});
  if (options.realtime) args.push_back("--realtime");
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that crashes takes its players with it
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // After dup2 the child must drop the originals: while it held in[1] itself, its standard input
    // could never reach end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("TARN_SERVER");  // the server is the test's choice alone
    // Applied last, so a test's own values override the two settings above.
    for (const auto& [variable, value] : options.environment)
      setenv(variable.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test process.
    _exit(127);
  }
  // While the parent held the write ends, its reads would never see end of file and the reader
  // would never finish.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  signal(SIGPIPE, SIG_IGN);  // a player that has died must not take the test with it
  reader_ = std::thread([this] { Read(); });
}

Player::~Player() {
  if (in_ >= 0) close(in_);
  if (pid_ > 0) {
    // Closing its input ends the script; a player that does not stop soon is killed.
    for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(10ms);
    if (kill(pid_, SIGKILL) == 0) waitpid(pid_, nullptr, 0);
  }
  // The reader returns once both pipes have ended, so the process is stopped first, and the
  // descriptors are closed only when nothing polls them.
  if (reader_.joinable()) reader_.join();
  for (int fd : {out_, err_})
    if (fd >= 0) close(fd);
  if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
}

// Appends whatever arrives on either pipe and wakes waiters. ended_ is set on the way out, so a
// Wait need not sit out its time-out once the process is gone.
void Player::Read() {
  std::vector<pollfd> fds = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[8192];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      std::lock_guard lock(mutex_);
      if (got <= 0) {
        // poll ignores an entry with a negative descriptor, so the pipe still open can be watched
        // alone.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? stdout_ : stderr_).append(buffer, size_t(got));
      }
      changed_.notify_all();
    }
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

// write may take only part of the text, hence the loop. A failed write returns quietly; the
// missing marker then makes Wait return false.
void Player::Send(const std::string& lines) {
  std::string text = lines;
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "print \"" + std::string(kDone) + std::to_string(++sent_) + "\"\n";
  for (size_t at = 0; at < text.size();) {
    const ssize_t wrote = write(in_, text.data() + at, text.size() - at);
    if (wrote <= 0) return;
    at += size_t(wrote);
  }
}

// Looks for the newest marker only, so one Wait covers several Sends. Success moves consumed_ past
// the marker, so the next Wait needs a new Send.
bool Player::Wait(std::chrono::milliseconds timeout) {
  const std::string marker = kDone + std::to_string(sent_) + "\n";
  std::unique_lock lock(mutex_);
  const bool done = changed_.wait_for(lock, timeout, [&] {
    return ended_ || stdout_.find(marker, consumed_) != std::string::npos;
  });
  // Searched again because the process may have ended after printing the marker, which still
  // counts as success.
  const size_t at = stdout_.find(marker, consumed_);
  if (at == std::string::npos) {
    if (!done) stderr_ += "[harness] " + name_ + ": timed out waiting\n";
    return false;
  }
  consumed_ = at + marker.size();
  return true;
}

// Leaves consumed_ alone, so a later Wait still finds the marker.
bool Player::Done() {
  std::lock_guard lock(mutex_);
  return stdout_.find(kDone + std::to_string(sent_) + "\n", consumed_) != std::string::npos;
}

Json Player::Dump(const std::string& path) {
  // Taken before Run, because its Wait moves consumed_ beyond the dump.
  const size_t from = [&] {
    std::lock_guard lock(mutex_);
    return consumed_;
  }();
  if (!Run("print \"" + std::string(kDumpStart) + "\"\ndump " + path, 20s)) return nullptr;
  std::lock_guard lock(mutex_);
  const size_t start = stdout_.find(std::string(kDumpStart) + "\n", from);
  // Searching backwards from consumed_ finds the done marker that Wait has just passed; the JSON
  // lies between it and the start marker's line.
  const size_t end = stdout_.rfind(kDone, consumed_);
  if (start == std::string::npos || end == std::string::npos || end < start) return nullptr;
  const size_t body = start + std::string(kDumpStart).size() + 1;
  // With exceptions off, bad JSON gives a discarded value, which callers catch with is_object.
  return Json::parse(stdout_.substr(body, end - body), nullptr, false);
}

std::string Player::Text(const std::string& path) {
  const Json node = Dump(path);
  return node.is_object() ? node.value("text", "") : "";
}

std::string Player::ChildText(const std::string& path, const std::string& child) {
  const Json node = Dump(path);
  if (!node.is_object()) return "";
  for (const Json& c : node["children"])
    if (c.value("name", "") == child) return c.value("text", "");
  return "";
}

// Clearing pid_ makes Alive false and keeps the destructor from signalling a process already
// reaped.
void Player::Kill() {
  if (pid_ > 0 && kill(pid_, SIGKILL) == 0) waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool Player::Alive() {
  return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

std::string Player::Log() {
  std::lock_guard lock(mutex_);
  return "---- " + name_ + " stderr:\n" + stderr_ + "---- " + name_ + " stdout (last part):\n" +
         stdout_.substr(stdout_.size() > 4000 ? stdout_.size() - 4000 : 0);
}

namespace {

// Walks down to the point nodes; in "Vertex_12-26" atoi starts after the underscore and stops at
// the dash, giving 12. Points without a piece get no entry.
void CollectPieces(const Json& node, BoardState& board) {
  const std::string name = node.value("name", "");
  if (name.rfind("Vertex_", 0) == 0) {
    const int k = std::atoi(name.c_str() + 7);
    for (const Json& child : node["children"]) {
      for (const Json& part : child["children"]) {
        if (part.value("name", "") != "m_Goat_iCon") continue;
        board[k] = part.value("sprite", "") == "Goat-black" ? 'N' : 'F';
      }
    }
    return;
  }
  for (const Json& child : node.value("children", Json::array())) CollectPieces(child, board);
}

}  // namespace

// A failed dump gives an empty map, just as a board without pieces does.
BoardState ReadBoard(Player& player) {
  BoardState board;
  const Json dump = player.Dump("Board");
  if (dump.is_object()) CollectPieces(dump, board);
  return board;
}

// {12: N} becomes {26: F}, and mirroring twice restores the board.
BoardState Mirrored(const BoardState& board) {
  BoardState mirrored;
  for (const auto& [k, side] : board) mirrored[38 - k] = side == 'N' ? 'F' : 'N';
  return mirrored;
}

std::string Describe(const BoardState& board) {
  std::ostringstream out;
  for (const auto& [k, side] : board) out << k << side << " ";
  return out.str();
}

}  // namespace tarn::testing
