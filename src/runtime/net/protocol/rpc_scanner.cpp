#include "runtime/net/protocol/rpc_scanner.h"

#include <cstdint>

namespace tarn::net::protocol {
namespace {

// A cursor over the frame. Every read skips the white space before it, and either moves past
// what it read or fails (the caller then gives the whole frame up).
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool Take(char c) {
    Space();
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  char Peek() {
    Space();
    return at_ == text_.size() ? '\0' : text_[at_];
  }
  bool AtEnd() {
    Space();
    return at_ == text_.size();
  }
  bool Word(std::string_view word) {
    Space();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Printable ASCII only, without escapes: anything else needs the parser's checks.
  bool String(std::string_view& out) {
    if (!Take('"')) return false;
    for (const std::size_t start = at_; at_ < text_.size(); ++at_) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        out = text_.substr(start, at_ - start);
        ++at_;
        return true;
      }
      if (c == '\\' || c < 0x20 || c > 0x7e) return false;
    }
    return false;
  }

  // A whole number of at most 18 digits, typed as the parser types it: unsigned unless it has a
  // minus sign. A fraction or an exponent is left to the parser.
  bool Integer(Json& out) {
    Space();
    const bool negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) ++at_;
    const std::size_t start = at_;
    uint64_t value = 0;
    for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_)
      value = value * 10 + uint64_t(text_[at_] - '0');
    const std::size_t digits = at_ - start;
    if (digits == 0 || digits > 18 || (digits > 1 && text_[start] == '0')) return false;
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
      return false;
    out = negative ? Json(-int64_t(value)) : Json(value);
    return true;
  }

 private:
  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool ScanArgs(Scanner& s, Json& out) {
  if (!s.Take('[')) return false;
  out = Json::array();
  if (s.Take(']')) return true;
  do {
    if (out.size() == kMaxArgs) return false;
    Json item;  // null unless read otherwise
    std::string_view text;
    switch (s.Peek()) {
      case '"':
        if (!s.String(text) || text.size() > kMaxArgStringBytes) return false;
        item = std::string(text);
        break;
      case 't':
        if (!s.Word("true")) return false;
        item = true;
        break;
      case 'f':
        if (!s.Word("false")) return false;
        item = false;
        break;
      case 'n':
        if (!s.Word("null")) return false;
        break;
      default:
        if (!s.Integer(item)) return false;
    }
    out.push_back(std::move(item));
  } while (s.Take(','));
  return s.Take(']');
}

}  // namespace

std::optional<Rpc> ScanRpc(std::string_view frame) {
  Scanner s(frame);
  Rpc rpc;
  bool type = false, view = false, method = false, args = false;
  if (!s.Take('{')) return std::nullopt;
  do {
    std::string_view key, text;
    Json number;
    if (!s.String(key) || !s.Take(':')) return std::nullopt;
    if (key == "t" && !type) {
      if (!s.String(text) || text != Rpc::kType) return std::nullopt;
      type = true;
    } else if (key == "view" && !view) {
      if (!s.Integer(number)) return std::nullopt;
      const auto value = number.get<int64_t>();
      if (value < kMinView || value > kMaxView) return std::nullopt;
      rpc.view = int(value);
      view = true;
    } else if (key == "method" && !method) {
      if (!s.String(text) || text.empty() || text.size() > kMaxMethodBytes) return std::nullopt;
      rpc.method = std::string(text);
      method = true;
    } else if (key == "args" && !args) {
      if (!ScanArgs(s, rpc.args)) return std::nullopt;
      args = true;
    } else {
      return std::nullopt;  // a key of its own, or one given twice
    }
  } while (s.Take(','));
  if (!s.Take('}') || !s.AtEnd() || !(type && view && method && args)) return std::nullopt;
  return rpc;
}

}  // namespace tarn::net::protocol
