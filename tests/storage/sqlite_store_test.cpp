/*
 * Checks the settings store against real files: each test opens a store in a fresh temporary
 * folder, changes it, then reads the values back through a second opening or a separate process,
 * so that the answers come from the disk. Where a process has to die, lose its rights or run out
 * of file space, the work is done by a helper program that takes commands as arguments and prints
 * its answers line by line. Other tests overwrite the database by hand before opening it, then
 * compare the bytes of the copy moved aside and count the lines logged. In-memory operation is
 * checked both from the start and after a failed write.
 */
#include "runtime/storage/sqlite_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "storage/child_process.h"
#include "storage/temp_folder.h"

namespace tarn::storage {
namespace {

namespace fs = std::filesystem;
using tarn::testing::ChildProcess;
using tarn::testing::RunToEnd;
using tarn::testing::TempFolder;
using ::testing::HasSubstr;

// Runs the helper to its end with its own path and the folder put ahead of the commands. The
// answers come back in command order, one line for each command that prints something. A store
// open here on the same folder should be closed first if the test is about what the file holds.
std::vector<std::string> Probe(const fs::path& folder, std::vector<std::string> commands) {
  commands.insert(commands.begin(), {TARN_STORE_PROBE, folder.string()});
  tarn::testing::Finished run = RunToEnd(commands);
  EXPECT_EQ(run.exitCode, 0);
  return run.lines;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

void WriteFile(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// The log and shared-memory files that move along with a damaged database share its prefix, so
// they are filtered out; otherwise one damaged database could count as several copies. The order
// is whatever the directory gives, so callers must not rely on it.
std::vector<fs::path> DamagedCopies(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("settings.db.damaged-") && !name.ends_with("-wal") &&
        !name.ends_with("-shm"))
      found.push_back(entry.path());
  }
  return found;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  // A subfolder that nothing creates in advance, so opening a store also has to make the folder.
  // Tests that plant a file there first must create it themselves.
  fs::path Folder() const { return temp_.path() / "data"; }
  std::unique_ptr<SqliteStore> Open() const { return std::make_unique<SqliteStore>(Folder()); }

  TempFolder temp_;
};

TEST_F(SqliteStoreTest, CreatesTheMissingFolderAndStartsEmpty) {
  auto store = Open();
  EXPECT_TRUE(store->CanSave());
  EXPECT_TRUE(fs::is_regular_file(Folder() / SqliteStore::kFileName));
  EXPECT_TRUE(store->Keys().empty());
  EXPECT_FALSE(store->HasKey("Coins"));
  EXPECT_EQ(store->GetInt("Coins"), 0);
  EXPECT_EQ(store->GetFloat("Coins"), 0.0f);
  EXPECT_EQ(store->GetString("Coins"), "");

  // The file keeps a write-ahead log: the mode is recorded in the file itself.
  const std::string header = ReadFile(Folder() / SqliteStore::kFileName).substr(0, 20);
  // Bytes 18 and 19 of an SQLite header are the write and read format versions, and 2 in both
  // means write-ahead logging. The size is asserted first so that a short file fails here instead
  // of being indexed past its end.
  ASSERT_EQ(header.size(), 20u);
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);
}

// Keys and values that would break a store building its SQL from text, plus the limits of each
// type, read back by a second opening of the file.
TEST_F(SqliteStoreTest, EachTypeRoundTripsThroughTheFile) {
  // The explicit length keeps all three bytes; built from the literal alone, the string would stop
  // at the nul and hold just "a".
  const std::string withNul("a\0b", 3);
  const std::string large(70000, 'x');
  const std::vector<std::pair<std::string, int32_t>> ints = {
      {"zero", 0},
      {"minus", -1},
      {"min", std::numeric_limits<int32_t>::min()},
      {"max", std::numeric_limits<int32_t>::max()},
      {"", 7},
      {"it's", 8},
      {"x'); DROP TABLE settings; --", 9}};
  const std::vector<std::pair<std::string, float>> floats = {
      {"tenth", 0.1f},
      {"negative", -3.5f},
      {"largest", FLT_MAX},
      {"tiniest", FLT_TRUE_MIN},
      {"infinite", std::numeric_limits<float>::infinity()}};
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""},
      {"quote", "O'Brien \"x\""},
      {"sql", "'); DELETE FROM settings; --"},
      {"utf8", "Grüße 虎"},
      {"nul", withNul},
      {"large", large},
      {withNul, "key with a nul"}};
  {
    // The inner scope destroys the first store before the second opens, so the values below are
    // read from the file and not from the memory of the writer.
    auto store = Open();
    for (const auto& [key, value] : ints) store->SetInt(key, value);
    for (const auto& [key, value] : floats) store->SetFloat(key, value);
    for (const auto& [key, value] : strings) store->SetString(key, value);
  }
  auto store = Open();
  for (const auto& [key, value] : ints) EXPECT_EQ(store->GetInt(key), value) << key;
  for (const auto& [key, value] : floats) EXPECT_EQ(store->GetFloat(key), value) << key;
  for (const auto& [key, value] : strings) EXPECT_EQ(store->GetString(key), value) << key;
  // 7 ints, 5 floats and 7 strings make 19 keys. A key that was lost, split or merged with another
  // would change the count even if the values read above looked right.
  EXPECT_EQ(store->Keys().size(), ints.size() + floats.size() + strings.size());
}

// No conversion happens between types: the string "12" reads as the int 0, not 12, and the int 5
// reads as the float 0. TypeOf is what tells a default from a stored zero.
TEST_F(SqliteStoreTest, AValueOfAnotherTypeReadsAsTheDefault) {
  auto store = Open();
  store->SetInt("i", 5);
  store->SetFloat("f", 2.5f);
  store->SetString("s", "12");
  EXPECT_EQ(store->GetFloat("i"), 0.0f);
  EXPECT_EQ(store->GetString("i"), "");
  EXPECT_EQ(store->GetInt("f"), 0);
  EXPECT_EQ(store->GetString("f"), "");
  EXPECT_EQ(store->GetInt("s"), 0);
  EXPECT_EQ(store->GetFloat("s"), 0.0f);
  EXPECT_EQ(store->TypeOf("i"), StoredType::Int);
  EXPECT_EQ(store->TypeOf("f"), StoredType::Float);
  EXPECT_EQ(store->TypeOf("s"), StoredType::String);
  EXPECT_EQ(store->TypeOf("missing"), StoredType::None);
}

TEST_F(SqliteStoreTest, AKeyRewrittenWithAnotherTypeHoldsOnlyTheNewValue) {
  {
    auto store = Open();
    store->SetInt("k", 5);
    store->SetString("k", "five");
  }
  auto store = Open();
  EXPECT_EQ(store->GetString("k"), "five");
  EXPECT_EQ(store->GetInt("k"), 0);
  // One key in the list means the string replaced the int, instead of being kept beside it under
  // the same name.
  EXPECT_EQ(store->Keys(), std::vector<std::string>{"k"});
  store->SetFloat("k", 5.5f);
  EXPECT_EQ(store->GetFloat("k"), 5.5f);
  EXPECT_EQ(store->GetString("k"), "");
}

TEST_F(SqliteStoreTest, DeleteKeyAndDeleteAllLastAcrossOpenings) {
  {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetFloat("b", 2.0f);
    store->SetString("c", "3");
    store->DeleteKey("b");
    // Deleting a key that does not exist must pass without effect; the next opening still lists
    // exactly "a" and "c".
    store->DeleteKey("never-written");
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetFloat("b"), 0.0f);
  }
  {
    auto store = Open();
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"a", "c"}));
    store->DeleteAll();
    EXPECT_TRUE(store->Keys().empty());
    EXPECT_FALSE(store->HasKey("a"));
  }
  auto store = Open();
  EXPECT_TRUE(store->Keys().empty());
  store->SetInt("a", 4);
  EXPECT_EQ(store->GetInt("a"), 4);
}

TEST_F(SqliteStoreTest, ValuesSurviveANewProcessBothWays) {
  {
    auto store = Open();
    store->SetInt("Coins", 700);
    store->SetFloat("Volume", 0.3f);
    store->SetString("PlayerName", "abc");
  }
  // The float 0.3f is really about 0.300000012, and nine significant digits are enough to identify
  // any float exactly. The trailing "0" is the answer to "has" for a key never written.
  EXPECT_EQ(Probe(Folder(), {"get-int", "Coins", "get-float", "Volume", "get-string", "PlayerName",
                             "has", "Missing"}),
            (std::vector<std::string>{"700", "0.300000012", "abc", "0"}));

  Probe(Folder(), {"set-int", "Coins", "750", "delete", "PlayerName", "set-string", "Id", "x1"});
  auto store = Open();
  EXPECT_EQ(store->GetInt("Coins"), 750);
  EXPECT_FALSE(store->HasKey("PlayerName"));
  EXPECT_EQ(store->GetString("Id"), "x1");
}

// The writer never flushes or closes: what it wrote must already be on the disk when the call
// returned, and be found in the write-ahead log the killed process leaves behind.
TEST_F(SqliteStoreTest, AWriteSurvivesKill9RightAfterTheCallReturns) {
  // "written" is printed after the three writes, and "hold" keeps the process alive with its store
  // still open. Waiting for that line places the kill after the last write has returned.
  ChildProcess writer({TARN_STORE_PROBE, Folder().string(), "set-int", "Coins", "700", "set-float",
                       "f", "0.25", "set-string", "PlayerName", "abc", "written", "hold"});
  ASSERT_TRUE(writer.Started());
  ASSERT_EQ(writer.ReadLine(), "written");
  writer.Kill(SIGKILL);
  const int status = writer.Wait();
  // Death by signal proves that the helper did not exit by itself, which could have closed the
  // database in an orderly way and hidden a missing write.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // A clean close by the last connection folds the log into the database and removes it, so a log
  // with content confirms that the reopening below has something to recover.
  EXPECT_GT(fs::file_size(Folder() / "settings.db-wal"), 0u);

  auto store = Open();
  EXPECT_EQ(store->GetInt("Coins"), 700);
  EXPECT_EQ(store->GetFloat("f"), 0.25f);
  EXPECT_EQ(store->GetString("PlayerName"), "abc");
}

// A database of another program: sound, but holding no table of ours.
void WriteForeignDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The table has the store's name but other columns, so recognising a database by its table name
  // alone would not be enough to pass this case.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings (name TEXT, size INTEGER)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// A database of ours whose pages after the first were overwritten: the header is fine, the
// integrity check is not.
void WriteScribbledDatabase(const fs::path& folder) {
  {
    SqliteStore store(folder);
    // 300 values of 100 bytes are 30,000 bytes, well over the 12,288 that the size check below
    // asks for, so there are several pages after the first to damage.
    for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
  }
  const fs::path file = folder / SqliteStore::kFileName;
  std::string bytes = ReadFile(file);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  // Starting at offset 4096 spares the first page with its header, so the file still looks like a
  // database on opening. Changing every seventh byte reaches all the later pages.
  for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
  WriteFile(file, bytes);
}

TEST_F(SqliteStoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  const fs::path file = Folder() / SqliteStore::kFileName;
  const std::vector<std::pair<std::string, std::function<void()>>> damages = {
      {"not a database", [&] { WriteFile(file, std::string(5000, 'z')); }},
      {"scribbled pages", [&] { WriteScribbledDatabase(Folder()); }},
      {"another program's database", [&] { WriteForeignDatabase(file); }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    // Emptying the folder for each case keeps copies from an earlier one out of the count, which
    // must be exactly one.
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    damage();
    // Taken before the store opens, because opening moves this file away and puts a new database
    // under its name.
    const std::string damagedBytes = ReadFile(file);

    ::testing::internal::CaptureStderr();
    auto store = Open();
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_THAT(log, HasSubstr("damaged"));
    const std::vector<fs::path> copies = DamagedCopies(Folder());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_THAT(log, HasSubstr(copies[0].string()));
    EXPECT_TRUE(ReadFile(copies[0]) == damagedBytes) << "the copy differs from the damaged file";

    EXPECT_TRUE(store->CanSave());
    EXPECT_TRUE(store->Keys().empty());
    store->SetInt("Coins", 700);
    // The store is closed before the next opening, which shows that the replacement database
    // really saves and is not itself taken for damaged.
    store.reset();
    EXPECT_EQ(Open()->GetInt("Coins"), 700);
  }
}

// A log file beside a damaged database belongs to it: left behind, it could be replayed into the
// new one. And a second damage in the same second must not overwrite the first copy.
TEST_F(SqliteStoreTest, TheLogFileGoesWithTheDamagedCopyAndCopiesAreNeverOverwritten) {
  fs::create_directories(Folder());
  const fs::path file = Folder() / SqliteStore::kFileName;
  WriteFile(file, "first damage, not a database at all............................");
  WriteFile(fs::path(file.string() + "-wal"), "stale log");
  ::testing::internal::CaptureStderr();
  Open().reset();
  // By now the name belongs to the new, sound database made by the opening above; this overwrites
  // it, so the second opening has damage of its own to move aside.
  WriteFile(file, "second damage, not a database either...........................");
  Open().reset();
  ::testing::internal::GetCapturedStderr();

  const std::vector<fs::path> copies = DamagedCopies(Folder());
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> contents = {ReadFile(copies[0]), ReadFile(copies[1])};
  // Directory order is not fixed, so the contents are sorted: "first" comes before "second"
  // whichever copy was found first.
  std::sort(contents.begin(), contents.end());
  EXPECT_THAT(contents[0], HasSubstr("first damage"));
  EXPECT_THAT(contents[1], HasSubstr("second damage"));
  // The stale log was planted beside the first database only, so it is enough that one of the two
  // copies carries it, under the copy's own name plus "-wal".
  bool logKept = false;
  for (const fs::path& copy : copies)
    logKept |=
        fs::exists(copy.string() + "-wal") && ReadFile(copy.string() + "-wal") == "stale log";
  EXPECT_TRUE(logKept);
}

TEST_F(SqliteStoreTest, AFolderThatCannotBeWrittenLeavesTheStoreInMemory) {
  // A regular file in the place of a parent folder makes creating the folder fail for every user,
  // root included, which removing permissions would not do.
  const fs::path blocker = temp_.path() / "a-file";
  WriteFile(blocker, "in the way");
  ::testing::internal::CaptureStderr();
  SqliteStore store(blocker / "tarn");
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_THAT(log, HasSubstr((blocker / "tarn").string()));
  EXPECT_FALSE(store.CanSave());
  store.SetInt("Coins", 700);
  store.SetString("PlayerName", "abc");
  store.Flush();
  EXPECT_EQ(store.GetInt("Coins"), 700);
  EXPECT_EQ(store.GetString("PlayerName"), "abc");
  store.DeleteKey("Coins");
  EXPECT_EQ(store.Keys(), std::vector<std::string>{"PlayerName"});
}

// The probe run as a user for whom file permissions hold (root is not stopped by them).
std::vector<std::string> UnprivilegedProbe(const fs::path& folder,
                                           std::vector<std::string> commands) {
  commands.insert(commands.begin(), {TARN_STORE_PROBE, "--unprivileged", folder.string()});
  tarn::testing::Finished run = RunToEnd(commands);
  EXPECT_EQ(run.exitCode, 0);
  return run.lines;
}

// A data folder that cannot be written is not a fresh install: the saved values show, changes
// last for the run, and the file is left exactly as it was.
TEST_F(SqliteStoreTest, AFileThatCannotBeWrittenShowsWhatIsSaved) {
  const fs::path file = Folder() / SqliteStore::kFileName;
  const fs::path log = file.string() + "-wal", shared = file.string() + "-shm";
  // Each case saves Coins 700 and PlayerName "abc", then takes the right to write away.
  struct Case {
    const char* what;
    bool crashed;  // the writer was killed: the values are in the write-ahead log
    std::function<void()> lock;
  };
  // Mode 0555 lets a folder be listed and its files opened, but none created or removed, so SQLite
  // cannot make its side files there. The second case is the reverse: side files can be created,
  // but the database itself is 0444.
  const std::vector<Case> cases = {
      {"read-only folder", false, [&] { fs::permissions(Folder(), fs::perms(0555)); }},
      {"read-only file in a folder anyone can write", false,
       [&] {
         fs::permissions(Folder(), fs::perms(0777));
         fs::permissions(file, fs::perms(0444));
       }},
      {"read-only folder after a crash", true, [&] { fs::permissions(Folder(), fs::perms(0555)); }},
      {"read-only folder, a crash's log without its shared memory", true,
       [&] {
         fs::remove(shared);
         fs::permissions(Folder(), fs::perms(0555));
       }},
  };
  // The unprivileged user has to be able to pass through the parent folder to reach the data at
  // all.
  fs::permissions(temp_.path(), fs::perms(0755));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (fs::exists(Folder())) fs::permissions(Folder(), fs::perms(0755));
    fs::remove_all(Folder());
    if (c.crashed) {
      ChildProcess writer({TARN_STORE_PROBE, Folder().string(), "set-int", "Coins", "700",
                           "set-string", "PlayerName", "abc", "written", "hold"});
      ASSERT_EQ(writer.ReadLine(), "written");
      writer.Kill(SIGKILL);
      writer.Wait();
      // Without the log left by the kill, this would be the same as the cases that closed cleanly.
      ASSERT_TRUE(fs::exists(log));
    } else {
      auto store = Open();
      store->SetInt("Coins", 700);
      store->SetString("PlayerName", "abc");
    }
    // Gives every file the same starting mode whatever the umask: readable by the other user,
    // writable by its owner alone.
    for (const auto& entry : fs::directory_iterator(Folder()))
      fs::permissions(entry.path(), fs::perms(0644));
    const std::string before = ReadFile(file);
    c.lock();

    // The first three answers are the saved state: no saving, 700 and "abc". After the set and the
    // delete, which print nothing, the same run sees 5 and no PlayerName.
    EXPECT_EQ(UnprivilegedProbe(Folder(), {"can-save", "get-int", "Coins", "get-string",
                                           "PlayerName", "set-int", "Coins", "5", "delete",
                                           "PlayerName", "get-int", "Coins", "has", "PlayerName"}),
              (std::vector<std::string>{"0", "700", "abc", "5", "0"}));

    EXPECT_EQ(ReadFile(file), before) << "the file changed";
    // The rights come back so that the store can open for writing below and the next case can
    // empty the folder.
    fs::permissions(Folder(), fs::perms(0755));
    fs::permissions(file, fs::perms(0644));
    auto store = Open();
    EXPECT_TRUE(store->CanSave());
    // Still 700 and not 5: what the probe changed lived in its memory alone.
    EXPECT_EQ(store->GetInt("Coins"), 700);
    EXPECT_EQ(store->GetString("PlayerName"), "abc");
  }
}

// A disk that fills up mid-run (here: no file may grow) stops the saving, not the game: the
// store goes on in memory with every value, and what was saved before stays on the disk.
TEST_F(SqliteStoreTest, AWriteThatFailsMidRunKeepsEveryValueForTheRun) {
  // "can-save" answers 1 before the limit and 0 after the 20,000-byte value fails to fit. Coins
  // then reads 750 and Big exists, though neither reached the disk.
  EXPECT_EQ(Probe(Folder(), {"set-int",    "Coins",      "700",        "set-string",
                             "PlayerName", "abc",        "can-save",   "limit-file-size",
                             "1",          "set-string", "Big",        std::string(20000, 'x'),
                             "can-save",   "set-int",    "Coins",      "750",
                             "get-int",    "Coins",      "get-string", "PlayerName",
                             "has",        "Big"}),
            (std::vector<std::string>{"1", "0", "750", "abc", "1"}));
  auto store = Open();
  EXPECT_TRUE(store->CanSave());
  // The new opening finds the last state saved before the failure: 700 instead of 750, and no
  // trace of Big.
  EXPECT_EQ(store->GetInt("Coins"), 700);
  EXPECT_EQ(store->GetString("PlayerName"), "abc");
  EXPECT_FALSE(store->HasKey("Big"));
}

}  // namespace
}  // namespace tarn::storage
