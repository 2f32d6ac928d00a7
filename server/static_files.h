// The web build served as static files at "/": a GET of a file inside one folder, with its MIME
// type, revalidation headers (an ETag, answered 304 when it matches), and the .gz copy made at
// build time when the browser accepts gzip. Nothing outside the folder is ever served.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::server {

// The file a request path names inside the folder, as a relative path: percent-decoded,
// "/" naming index.html; nullopt for any path that could leave the folder or is not plain
// (".." or "." segments, empty segments, backslashes, NUL, "%2F" and other encoded separators,
// bad escapes).
std::optional<std::string> StaticRelativePath(std::string_view requestPath);

// Whether an Accept-Encoding header accepts gzip.
bool AcceptsGzip(std::string_view acceptEncoding);

// The Content-Type of a file by its extension.
std::string_view ContentTypeOf(std::string_view fileName);

class StaticFiles {
 public:
  // root: an existing folder.
  explicit StaticFiles(const std::filesystem::path& root);

  struct File {
    std::filesystem::path path;  // what to send: the file, or its .gz copy
    std::string contentType;
    std::string etag;
    bool gzip = false;     // path is the .gz copy
    bool hasGzip = false;  // a .gz copy exists (the answer varies by Accept-Encoding)
  };
  // The regular file inside the folder that requestPath names, or nullopt.
  std::optional<File> Find(std::string_view requestPath, bool acceptsGzip) const;

 private:
  std::filesystem::path root_;  // canonical
};

// Answers a GET request with the file it names (200, or 304 when its ETag matches), or 404.
// Takes the connection over; it closes after the answer.
void ServeStaticFile(boost::beast::tcp_stream stream,
                     const boost::beast::http::request<boost::beast::http::empty_body>& request,
                     const StaticFiles& files);

}  // namespace tarn::server
