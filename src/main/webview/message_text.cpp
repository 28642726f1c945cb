#include "webview/message_text.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skarvel::webview {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string well_formed_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length a lead byte announces and the range its second byte must
    // fall in, which rules out overlong forms, surrogates and code points
    // above U+10FFFF.
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    std::size_t len = 1;
    if (need) {
      if (i + 1 < in.size()) {
        const auto c1 = static_cast<unsigned char>(in[i + 1]);
        if (c1 >= lo && c1 <= hi) {
          len = 2;
          while (len < need && i + len < in.size() && continuation(static_cast<unsigned char>(in[i + len]))) ++len;
        }
      }
    }
    if (need && len == need)
      out.append(in.substr(i, len));
    else
      out += kReplacement;
    i += len;
  }
  return out;
}

std::string header_text(std::string_view received) {
  std::string bytes;
  bytes.reserve(received.size());
  for (std::size_t i = 0; i < received.size(); ++i) {
    const auto c = static_cast<unsigned char>(received[i]);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < received.size() && continuation(received[i + 1])) {
      bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(received[++i]) & 0x3F));
    } else {
      return well_formed_utf8(received);  // a character above U+00FF: not one byte a character
    }
  }
  return well_formed_utf8(bytes);
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a \uXXXX escape at text[at] ('\\'), or -1.
long escaped_unit(const std::string& text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long v = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    int d = hex_digit(text[k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

bool high_half(long u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low_half(long u) { return u >= 0xDC00 && u <= 0xDFFF; }

void replace_escape(std::string& text, std::size_t at) { text.replace(at + 2, 4, "FFFD"); }

}  // namespace

void mend_lone_surrogates(std::string& text) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      continue;
    }
    if (c == '"') {
      in_string = false;
    } else if (c == '\\') {
      const long unit = escaped_unit(text, i);
      if (high_half(unit)) {
        if (low_half(escaped_unit(text, i + 6))) {
          i += 11;  // a whole pair
          continue;
        }
        replace_escape(text, i);
      } else if (low_half(unit)) {
        replace_escape(text, i);
      }
      ++i;  // the escaped character; a \u escape's digits need no care
    }
  }
}

namespace {

using Items = Json::object_t::Container;  // an object's (key, value) pairs, in order

// Merges the keys an object was given more than once: each keeps the place
// of its first and the value of its last. Linear in the object's size.
void merge_repeated_keys(Items& items) {
  if (items.size() < 2) return;
  std::unordered_map<std::string_view, std::size_t> last;
  last.reserve(items.size());
  bool repeated = false;
  for (std::size_t n = 0; n < items.size(); ++n) {
    auto [at, fresh] = last.try_emplace(items[n].first, n);
    if (!fresh) {
      at->second = n;
      repeated = true;
    }
  }
  if (!repeated) return;
  Items merged;
  for (std::size_t n = 0; n < items.size(); ++n) {
    auto at = last.find(items[n].first);
    if (at == last.end()) continue;  // placed already
    merged.emplace_back(items[n].first, std::move(items[at->second].second));
    last.erase(at);
  }
  items.swap(merged);
}

// Builds the value as nlohmann's own DOM reader does, except that a key is
// appended without looking for it among the object's earlier keys (an
// ordered object's insert compares it with every one of them, which makes a
// large object quadratic); repeated keys are merged once the object is whole.
class Reader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit Reader(Json& root) : root_(root) {}

  bool null() { return put(nullptr) != nullptr; }
  bool boolean(bool v) { return put(v) != nullptr; }
  bool number_integer(number_integer_t v) { return put(v) != nullptr; }
  bool number_unsigned(number_unsigned_t v) { return put(v) != nullptr; }
  bool number_float(number_float_t v, const string_t&) { return put(v) != nullptr; }
  bool string(string_t& v) { return put(std::move(v)) != nullptr; }
  bool binary(binary_t&) { return false; }  // not in JSON text

  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& k) {
    auto& items = static_cast<Items&>(frames_.back()->get_ref<Json::object_t&>());
    items.emplace_back(std::move(k), nullptr);
    slot_ = &items.back().second;
    return true;
  }
  bool end_object() {
    merge_repeated_keys(static_cast<Items&>(frames_.back()->get_ref<Json::object_t&>()));
    frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() {
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool open(Json&& container) {
    if (frames_.size() >= kMaxCallDepth) return false;
    Json* at = put(std::move(container));
    frames_.push_back(at);
    return true;
  }

  // Stores v where the next value goes and answers where it went. A parent
  // never grows while a child is filled, so the pointer stays good.
  template <typename V>
  Json* put(V&& v) {
    Json* at;
    if (frames_.empty()) {
      at = &root_;
    } else if (frames_.back()->is_array()) {
      auto& array = frames_.back()->get_ref<Json::array_t&>();
      array.emplace_back();
      at = &array.back();
    } else {
      at = slot_;
    }
    *at = Json(std::forward<V>(v));
    return at;
  }

  Json& root_;
  std::vector<Json*> frames_;  // the open arrays and objects, innermost last
  Json* slot_ = nullptr;       // where an object's next value goes
};

bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

constexpr std::size_t kMaxCommandName = 128;

}  // namespace

std::optional<Json> parse_call_text(std::string_view text) {
  std::string mended = well_formed_utf8(text);
  mend_lone_surrogates(mended);
  Json root;
  Reader reader(root);
  if (!Json::sax_parse(mended, &reader, Json::input_format_t::json, true, false)) return std::nullopt;
  return root;
}

CallText read_call_text(std::string_view text, std::string_view token) {
  CallText out;
  std::optional<Json> msg = parse_call_text(text);
  if (!msg || !msg->is_object()) {
    out.error = "malformed call";
    return out;
  }
  auto& fields = msg->get_ref<Json::object_t&>();
  auto t = fields.find("token");
  if (t == fields.end() || !t->second.is_string() || !same_token(t->second.get_ref<const std::string&>(), token)) {
    out.error = "refused: not the app's page";
    return out;
  }
  auto cmd = fields.find("cmd");
  if (cmd == fields.end() || !cmd->second.is_string() || cmd->second.get_ref<const std::string&>().empty() ||
      cmd->second.get_ref<const std::string&>().size() > kMaxCommandName) {
    out.error = "malformed call";
    return out;
  }
  if (auto a = fields.find("args"); a != fields.end() && !a->second.is_null()) {
    if (!a->second.is_object()) {
      out.error = "arguments must be an object";
      return out;
    }
    out.args = std::move(a->second);
  }
  out.command = std::move(cmd->second.get_ref<std::string&>());
  return out;
}

}  // namespace skarvel::webview
