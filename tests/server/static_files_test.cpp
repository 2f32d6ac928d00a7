// The web build's static files: which request paths name a file inside the folder, what a
// browser's Accept-Encoding asks for, and what the folder gives (links out of it refused).
#include "static_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tarn::server {
namespace {

namespace fs = std::filesystem;

// Tables check the functions that work on text alone: the request path, the Accept-Encoding header
// and the file extension. The StaticFolder fixture then tries StaticFiles::Find on a real folder,
// because a link that leads out cannot be told from the text of a path.
TEST(StaticFiles, RequestPathsStayInsideTheFolder) {
  // Escapes count as what they decode to: %5F becomes the underscore of track_0.wav, and %2e%2e is
  // refused just as two plain dots are. An empty part, a single dot, a backslash, a zero byte or a
  // broken escape is refused as well.
  const struct {
    const char* path;
    const char* relative;  // nullptr: refused
  } cases[] = {
      {"/", "index.html"},
      {"/tarn.wasm", "tarn.wasm"},
      {"/sounds/KILL_SOUND.wav", "sounds/KILL_SOUND.wav"},
      {"/sounds/track%5F0.wav", "sounds/track_0.wav"},
      {"/a%20b.txt", "a b.txt"},
      {"", nullptr},
      {"tarn.js", nullptr},
      {"/..", nullptr},
      {"/../etc/passwd", nullptr},
      {"/sounds/../../etc/passwd", nullptr},
      {"/%2e%2e/etc/passwd", nullptr},
      {"/%2E%2E%2Fetc%2Fpasswd", nullptr},
      {"/sounds/..%2f..%2fetc", nullptr},
      {"/sounds%5c..%5c..%5cetc", nullptr},
      {"//etc/passwd", nullptr},
      {"/./tarn.js", nullptr},
      {"/sounds/", nullptr},
      {"/tarn.js%00.html", nullptr},
      {"/bad%2", nullptr},
      {"/bad%zz", nullptr},
      {"/a\\..\\b", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> relative = StaticRelativePath(c.path);
    // The message reads *relative only when the check fails, and then it holds a value.
    if (c.relative)
      EXPECT_EQ(relative, std::optional<std::string>(c.relative)) << c.path;
    else
      EXPECT_FALSE(relative) << c.path << " -> " << *relative;
  }
}

TEST(StaticFiles, AcceptEncodingAsksForGzip) {
  // A weight of zero means no, however it is spelled, and x-gzip must not match as a part of the
  // word.
  const struct {
    const char* header;
    bool gzip;
  } cases[] = {
      {"gzip, deflate, br", true},
      {"br;q=1.0, gzip;q=0.8", true},
      {"*", true},
      {"", false},
      {"deflate, br", false},
      {"gzip;q=0", false},
      {"gzip;q=0.000", false},
      {"x-gzip", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AcceptsGzip(c.header), c.gzip) << c.header;
}

TEST(StaticFiles, TypesByExtension) {
  EXPECT_EQ(ContentTypeOf("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(ContentTypeOf("tarn.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(ContentTypeOf("tarn.wasm"), "application/wasm");
  EXPECT_EQ(ContentTypeOf("KILL_SOUND.wav"), "audio/wav");
  EXPECT_EQ(ContentTypeOf("Goat-black.svg"), "image/svg+xml");
  EXPECT_EQ(ContentTypeOf("tarn.data"), "application/octet-stream");
  EXPECT_EQ(ContentTypeOf("no-extension"), "application/octet-stream");
}

// The served folder, web, lies inside a temporary one that also holds a file not to be served, so
// the links have a real target outside.
class StaticFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarn-static-test-XXXXXX";
    top_ = mkdtemp(pattern);
    web_ = top_ / "web";
    fs::create_directories(web_ / "sounds");
    Write(web_ / "index.html", "<!doctype html>");
    Write(web_ / "tarn.js", "var x;");
    Write(top_ / "secret.txt", "not for browsers");
    fs::create_symlink(top_ / "secret.txt", web_ / "leak.txt");
    // The path /up/secret.txt has no dots in it; only following the link shows that it leaves the
    // folder.
    fs::create_directory_symlink(top_, web_ / "up");
  }
  // remove_all deletes links without following them, so the link back to top_ does no harm.
  void TearDown() override { fs::remove_all(top_); }
  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path top_, web_;
};

TEST_F(StaticFolder, FindsFilesAndTheirGzipCopiesOnly) {
  const StaticFiles files(web_);
  // Gzip is accepted here but no .gz copy exists, so the plain file is the answer.
  const auto index = files.Find("/", true);
  ASSERT_TRUE(index);
  // Find gives the resolved path, which differs from web_ where /tmp is itself a link.
  EXPECT_EQ(index->path, fs::canonical(web_ / "index.html"));
  EXPECT_EQ(index->contentType, "text/html; charset=utf-8");
  EXPECT_FALSE(index->gzip);
  EXPECT_FALSE(index->hasGzip);

  // Written after files was built, so the copy has to be noticed at lookup.
  Write(web_ / "tarn.js.gz", "compressed");
  const auto plain = files.Find("/tarn.js", false), packed = files.Find("/tarn.js", true);
  ASSERT_TRUE(plain && packed);
  EXPECT_EQ(plain->path.filename(), "tarn.js");
  EXPECT_TRUE(plain->hasGzip);
  EXPECT_EQ(packed->path.filename(), "tarn.js.gz");
  EXPECT_TRUE(packed->gzip);
  EXPECT_EQ(packed->contentType, "text/javascript; charset=utf-8");  // of what it unpacks to
  // Different tags keep a cache from taking one form for the other.
  EXPECT_NE(plain->etag, packed->etag);

  // A .gz copy older than its file is stale: the file goes out as it is.
  fs::last_write_time(web_ / "tarn.js.gz",
                      fs::last_write_time(web_ / "tarn.js") - std::chrono::hours(1));
  EXPECT_FALSE(files.Find("/tarn.js", true)->gzip);

  // The list also holds a folder and a missing name, which give nothing either.
  for (const char* outside :
       {"/leak.txt", "/up/secret.txt", "/sounds", "/missing.js", "/../secret.txt"})
    EXPECT_FALSE(files.Find(outside, true)) << outside;
}

}  // namespace
}  // namespace tarn::server
