/*
 * Turns a request path into a file below one folder and sends it. ServeStaticFile cuts off the
 * query and asks StaticFiles::Find, which first refuses bad paths as text through
 * StaticRelativePath, then resolves links and checks the result against the root on disk. Find
 * also chooses between the plain file and its .gz copy and makes the ETag. The outcome is a 404,
 * 304, 500 or 200, sent by a StaticReply that owns the connection from then on.
 */
#include "static_files.h"

#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <system_error>

#include "log.h"

namespace tarn::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;

// A large file to a slow phone takes longer than a request's own time limit.
constexpr std::chrono::seconds kSendTimeout{120};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits come out lowest first and go in at the front: 26 gives "a", then "1a". The test stands at
// the end so that 0 still yields "0".
std::string Hex(uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value);
  return text;
}

// Whether path lies inside root (both canonical).
bool Inside(const fs::path& path, const fs::path& root) {
  // Compared by component, not as text, so /srv/web2 does not count as inside /srv/web.
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p)
    if (p == path.end() || *p != *r) return false;
  // Something must be left over: the root itself is not inside.
  return p != path.end();
}

// Must be held by a shared_ptr: the write's handler keeps both this object and the response alive
// until the write ends.
class StaticReply final : public std::enable_shared_from_this<StaticReply> {
 public:
  explicit StaticReply(beast::tcp_stream stream) : stream_(std::move(stream)) {}

  template <class Body>
  void Send(std::shared_ptr<http::response<Body>> response) {
    response->set(http::field::server, "tarn-server");
    response->keep_alive(false);
    // Derives Content-Length from the body, so the body must be complete before Send.
    response->prepare_payload();
    stream_.expires_after(kSendTimeout);
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                        if (ec) Log(LogLevel::Debug, "static.error")("error", ec.message());
                        beast::error_code ignored;
                        // Ends only the sending side, after the whole answer is written; the
                        // socket closes when the last reference to this object goes.
                        self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send,
                                                        ignored);
                      });
  }

 private:
  beast::tcp_stream stream_;
};

}  // namespace

std::optional<std::string> StaticRelativePath(std::string_view requestPath) {
  if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
  std::string decoded;
  for (size_t i = 1; i < requestPath.size(); ++i) {
    const char c = requestPath[i];
    if (c != '%') {
      decoded += c;
      continue;
    }
    // Both digits must lie within the path, so a trailing "%4" is refused. In "/a%20b" the digits
    // 2 and 0 give byte 32, a space.
    const int high = i + 2 < requestPath.size() ? HexDigit(requestPath[i + 1]) : -1;
    // A valid high digit implies that i + 2 is in range, so this read needs no check of its own.
    const int low = high >= 0 ? HexDigit(requestPath[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    // An encoded separator or NUL is never part of a file name we serve.
    if (byte == '/' || byte == '\\' || byte == '\0') return std::nullopt;
    decoded += byte;
    i += 2;
  }
  // Only the bare "/" gets a default; "/docs/" ends in an empty segment and is refused below.
  if (decoded.empty()) return "index.html";
  size_t start = 0;
  for (;;) {
    const size_t end = decoded.find('/', start);
    const std::string_view segment =
        std::string_view(decoded).substr(start, end == std::string::npos ? end : end - start);
    // Checked after decoding, so "%2e%2e" is caught as "..".
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Catches the bytes that came unencoded. The length 2 is needed because a plain C string would
  // end at the NUL.
  if (decoded.find_first_of(std::string_view("\\\0", 2)) != std::string::npos) return std::nullopt;
  return decoded;
}

bool AcceptsGzip(std::string_view header) {
  for (size_t start = 0; start <= header.size();) {
    size_t end = header.find(',', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view item = header.substr(start, end - start);
    // Advanced before the checks, since continue skips the rest of the body. After the last entry
    // start is size + 1, which ends the loop.
    start = end + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const size_t semicolon = item.find(';');
    std::string_view coding = item.substr(0, semicolon);
    while (!coding.empty() && coding.back() == ' ') coding.remove_suffix(1);
    if (coding != "gzip" && coding != "*") continue;
    // "gzip;q=0" refuses it.
    if (semicolon == std::string_view::npos) return true;
    std::string_view quality = item.substr(semicolon + 1);
    while (!quality.empty() && quality.front() == ' ') quality.remove_prefix(1);
    if (!quality.starts_with("q=")) return true;
    quality.remove_prefix(2);
    // Any character but 0 and the dot means a weight above zero: "0.5" accepts, "0.000" refuses.
    return quality.find_first_not_of("0.") != std::string_view::npos;
  }
  return false;
}

std::string_view ContentTypeOf(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".json", "application/json"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".wav", "audio/wav"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [extension, type] : kTypes)
    if (name.ends_with(extension)) return type;
  return "application/octet-stream";
}

StaticFiles::StaticFiles(const fs::path& root) {
  std::error_code ec;
  root_ = fs::canonical(root, ec);
  // An empty root makes Find refuse every path, so a missing folder leads to 404s rather than an
  // exception.
  if (ec) root_.clear();
}

std::optional<StaticFiles::File> StaticFiles::Find(std::string_view requestPath,
                                                   bool acceptsGzip) const {
  const std::optional<std::string> relative = StaticRelativePath(requestPath);
  if (!relative || root_.empty()) return std::nullopt;
  std::error_code ec;
  // Canonical: a link inside the folder that points out of it is not followed.
  const fs::path path = fs::canonical(root_ / *relative, ec);
  if (ec || !Inside(path, root_) || !fs::is_regular_file(path, ec)) return std::nullopt;
  File file;
  file.path = path;
  // Taken before path may switch to the copy, so a compressed .js file keeps its JavaScript type.
  file.contentType = std::string(ContentTypeOf(path.filename().string()));
  const fs::path gzip = fs::path(path.string() + ".gz");
  const auto time = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  // A copy older than its source is ignored, so a stale .gz is not sent after the source changes.
  // An error left in ec by a missing copy does no harm: file_size sets it anew.
  file.hasGzip = fs::is_regular_file(gzip, ec) && fs::last_write_time(gzip, ec) >= time && !ec;
  file.gzip = file.hasGzip && acceptsGzip;
  if (file.gzip) file.path = gzip;
  const uint64_t size = fs::file_size(file.path, ec);
  if (ec) return std::nullopt;
  // Size 4096 and time 255 give "1000-ff", or "1000-ff-gz" for the copy, where the size is the
  // copy's but the time still the source's. The suffix keeps the two encodings apart even at equal
  // sizes.
  file.etag = "\"" + Hex(size) + "-" + Hex(static_cast<uint64_t>(time.time_since_epoch().count())) +
              (file.gzip ? "-gz" : "") + "\"";
  return file;
}

void ServeStaticFile(beast::tcp_stream stream, const http::request<http::empty_body>& request,
                     const StaticFiles& files) {
  const std::string_view target(request.target().data(), request.target().size());
  const std::string_view path = target.substr(0, target.find('?'));
  const auto accept = request[http::field::accept_encoding];
  const std::optional<StaticFiles::File> file =
      files.Find(path, AcceptsGzip(std::string_view(accept.data(), accept.size())));
  auto reply = std::make_shared<StaticReply>(std::move(stream));

  // Reads file unchecked, so it may be called only once the 404 case has returned. The 304 and the
  // 200 share it and so carry the same ETag and caching rules.
  auto headers = [&](auto& response) {
    response.set(http::field::content_type, file->contentType);
    // Names are not versioned: the browser keeps a copy but asks each time whether it changed.
    response.set(http::field::cache_control, "no-cache");
    response.set(http::field::etag, file->etag);
    response.set("X-Content-Type-Options", "nosniff");
    // Set for the plain answer too: a cache must not hand either form to a client that asked for
    // the other.
    if (file->hasGzip) response.set(http::field::vary, "Accept-Encoding");
    if (file->gzip) response.set(http::field::content_encoding, "gzip");
  };
  if (!file) {
    auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found,
                                                                        request.version());
    response->set(http::field::content_type, "text/plain; charset=utf-8");
    response->body() = "not found\n";
    return reply->Send(response);
  }
  const auto match = request[http::field::if_none_match];
  // A missing header reads as empty and cannot match, since an ETag has at least its quotes.
  if (std::string_view(match.data(), match.size()) == file->etag) {
    auto response = std::make_shared<http::response<http::empty_body>>(http::status::not_modified,
                                                                       request.version());
    headers(*response);
    return reply->Send(response);
  }
  beast::error_code ec;
  http::file_body::value_type body;
  body.open(file->path.c_str(), beast::file_mode::scan, ec);
  // The file can vanish or be unreadable even though Find has just seen it.
  if (ec) {
    auto response = std::make_shared<http::response<http::string_body>>(
        http::status::internal_server_error, request.version());
    response->body() = "cannot read the file\n";
    return reply->Send(response);
  }
  // The open file is moved into the response, which the write handler holds, so it stays open
  // until sending ends.
  auto response = std::make_shared<http::response<http::file_body>>(
      std::piecewise_construct, std::make_tuple(std::move(body)),
      std::make_tuple(http::status::ok, request.version()));
  headers(*response);
  reply->Send(response);
}

}  // namespace tarn::server
