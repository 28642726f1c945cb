// Build step: turns config/skarvel.json and the capability file into a C++
// source defining skarvel::app_config(). Every value is checked here, so a bad
// configuration fails the build instead of the app.
//
//   skarvel-config-gen <config.json> <capability.json> <update-host> <pubkey-file> <out.cpp> [<relays>]
//
// <relays> is the build's relay list, "host:port" entries separated by commas.
#include "common/codegen.h"
#include "main/base64.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;
using skarvel::codegen::literal;
using skarvel::codegen::read_file;

// Returns a reference into obj, so obj must outlive the result. The where text only serves to
// place the error message. Asking for number_unsigned also lets through a signed integer that is
// not negative; any other type must match exactly, so 1.0 is no integer.
const json& member(const json& obj, const char* key, json::value_t type, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) throw std::runtime_error(where + ": missing " + key);
  bool ok = it->type() == type ||
            (type == json::value_t::number_unsigned && it->is_number_integer() && *it >= 0);
  if (!ok) throw std::runtime_error(where + ": " + key + " has the wrong type");
  return *it;
}
// Refuses an empty string as well as a missing one. A setting that may be empty, such as
// browserArgs, goes through member() directly.
std::string text(const json& o, const char* k, const std::string& w) {
  auto s = member(o, k, json::value_t::string, w).get<std::string>();
  if (s.empty()) throw std::runtime_error(w + ": " + k + " is empty");
  return s;
}
int size(const json& o, const char* k, const std::string& w) {
  // A number too big for long long turns negative in the conversion and so fails the lower bound.
  auto v = member(o, k, json::value_t::number_unsigned, w).get<long long>();
  if (v < 1 || v > 16384) throw std::runtime_error(w + ": " + k + " is out of range");
  return static_cast<int>(v);
}
bool flag(const json& o, const char* k, const std::string& w) {
  return member(o, k, json::value_t::boolean, w).get<bool>();
}

// The search goes on behind the inserted text, so a replacement that contains the placeholder is
// not expanded again and the loop ends. The placeholder itself must not be empty.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Builds a C++ braced list: two entries a and b become {"a", "b", }. The trailing comma is legal
// in an initializer, so the last entry needs no special case, and an empty list gives {}.
std::string strings(const json& list, const std::string& where) {
  if (!list.is_array()) throw std::runtime_error(where + " must be a list");
  std::string out = "{";
  for (const auto& v : list) {
    if (!v.is_string() || v.get<std::string>().empty())
      throw std::runtime_error(where + " holds something other than text");
    out += literal(v.get<std::string>()) + ", ";
  }
  return out + "}";
}

// "host:port,host:port": each a bare host name or address ([v6] in brackets) and a port 1 to 65535.
json relay_list(const std::string& text) {
  json list = json::array();
  std::stringstream in(text);
  // An empty entry between two commas becomes an empty item and is refused below, but a single
  // comma at the very end yields no further item and passes.
  for (std::string item; std::getline(in, item, ',');) {
    // The last colon splits the entry, so the colons inside a bracketed address stay with the
    // host: "[::1]:3478" gives "[::1]" and "3478".
    const auto colon = item.rfind(':');
    const std::string host = colon == std::string::npos ? "" : item.substr(0, colon);
    const std::string port = colon == std::string::npos ? "" : item.substr(colon + 1);
    // The tests for length and digits come before std::stoi and short-circuit, so it never sees
    // text it would throw on. Five digits reach at most 99999, which fits an int; 65536 then fails
    // the range.
    const bool port_ok = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos &&
                         std::stoi(port) >= 1 && std::stoi(port) <= 65535;
    if (host.empty() || host.find_first_of("/ \t\r\n\"\\,") != std::string::npos || !port_ok)
      throw std::runtime_error("relays: \"" + item + "\" is not host:port");
    list.push_back(item);
  }
  if (list.empty()) throw std::runtime_error("relays: the list is empty");
  return list;
}

// Returns the whole generated source as text. Many settings are checked while the text is being
// streamed, so a bad one throws halfway; the partial text is dropped with the stream, and nothing
// has been written to disk by then.
std::string generate(const json& cfg, const json& cap, const std::string& host, const std::string& pubkey,
                     const json& relays) {
  const std::string w = "window";
  const json& win = member(cfg, "window", json::value_t::object, "config");
  std::string colour = text(win, "background", w);
  if (!std::regex_match(colour, std::regex("#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?")))
    throw std::runtime_error("window: background must be #rrggbb or #rrggbbaa");
  // Reads the two hex digits of channel i, counted from 0, after the '#': in "#1a2b3c" channel 1
  // starts at position 3 and is "2b", or 43. The pattern check above must come first, as it
  // guarantees that the digits are there.
  auto channel = [&](int i) { return std::stoi(colour.substr(1 + 2 * i, 2), nullptr, 16); };
  // Nine characters are "#rrggbbaa"; the shorter form has no alpha digits and means opaque.
  int alpha = colour.size() == 9 ? channel(3) : 255;
  if (size(win, "minWidth", w) > size(win, "width", w) || size(win, "minHeight", w) > size(win, "height", w))
    throw std::runtime_error("window: the smallest size exceeds the opening size");

  const json& up = member(cfg, "updater", json::value_t::object, "config");
  // This is a copy, because the loop rewrites the addresses and cfg is const.
  json endpoints = member(up, "endpoints", json::value_t::array, "updater");
  for (auto& e : endpoints) {
    if (!e.is_string()) throw std::runtime_error("updater: endpoints must be text");
    std::string url = replace_all(e.get<std::string>(), "${SKARVEL_UPDATE_HOST}", host);
    // The scheme is tested after the host has been filled in, so the test covers the address that
    // the app will use.
    if (url.rfind("https://", 0) != 0) throw std::runtime_error("updater: endpoints must use https");
    e = url;
  }
  // The placeholder becomes the Base64 of the entire key file, comment line included, which is the
  // form that check_updater_section() unpacks when the app runs.
  std::string key = replace_all(text(up, "pubkey", "updater"), "${SKARVEL_UPDATE_PUBKEY}", pubkey);

  std::ostringstream o;
  // Makes the flags come out as true and false; the sizes and colour channels are ints and are not
  // affected.
  o << std::boolalpha;
  o << "// Generated from config/ at build time; edit config/skarvel.json instead.\n"
    << "#include \"app_config.h\"\n\nnamespace skarvel {\n\nConfig app_config() {\n  Config c;\n"
    << "  c.product_name = " << literal(text(cfg, "productName", "config")) << ";\n"
    << "  c.version = " << literal(text(cfg, "version", "config")) << ";\n"
    << "  c.identifier = " << literal(text(cfg, "identifier", "config")) << ";\n"
    << "  c.window.label = " << literal(text(win, "label", w)) << ";\n"
    << "  c.window.page = " << literal(text(win, "page", w)) << ";\n"
    << "  c.window.title = " << literal(text(win, "title", w)) << ";\n"
    << "  c.window.width = " << size(win, "width", w) << ";\n"
    << "  c.window.height = " << size(win, "height", w) << ";\n"
    << "  c.window.min_width = " << size(win, "minWidth", w) << ";\n"
    << "  c.window.min_height = " << size(win, "minHeight", w) << ";\n"
    << "  c.window.centre = " << flag(win, "centre", w) << ";\n"
    << "  c.window.resizable = " << flag(win, "resizable", w) << ";\n"
    << "  c.window.maximizable = " << flag(win, "maximizable", w) << ";\n"
    << "  c.window.minimizable = " << flag(win, "minimizable", w) << ";\n"
    << "  c.window.closable = " << flag(win, "closable", w) << ";\n"
    << "  c.window.file_drop = " << flag(win, "fileDrop", w) << ";\n"
    << "  c.window.fullscreen = " << flag(win, "fullscreen", w) << ";\n"
    << "  c.window.background = Rgba{" << channel(0) << ", " << channel(1) << ", " << channel(2) << ", "
    << alpha << "};\n"
    << "  c.window.browser_args = " << literal(member(win, "browserArgs", json::value_t::string, w).get<std::string>())
    << ";\n"
    << "  c.icons = " << strings(member(cfg, "icons", json::value_t::array, "config"), "icons") << ";\n"
    << "  c.updater.endpoints = " << strings(endpoints, "updater endpoints") << ";\n"
    << "  c.updater.pubkey = " << literal(key) << ";\n"
    << "  c.updater.install_mode = " << literal(text(up, "installMode", "updater")) << ";\n"
    << "  c.relays = " << strings(relays, "relays") << ";\n"
    << "  c.capability.identifier = " << literal(text(cap, "identifier", "capability")) << ";\n"
    << "  c.capability.windows = " << strings(member(cap, "windows", json::value_t::array, "capability"), "capability windows")
    << ";\n"
    << "  c.capability.permissions = "
    << strings(member(cap, "permissions", json::value_t::array, "capability"), "capability permissions") << ";\n"
    << "  return c;\n}\n\n}  // namespace skarvel\n";
  return o.str();
}

}  // namespace

// Exits with 2 for wrong usage and 1 for bad input or a failed write, so the build stops in both
// cases.
int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::cerr << "usage: skarvel-config-gen <config.json> <capability.json> <update-host> <pubkey-file> <out.cpp>"
                 " [<relays>]\n";
    return 2;
  }
  try {
    json cfg = json::parse(read_file(argv[1]));
    json cap = json::parse(read_file(argv[2]));
    std::string host = argv[3];
    // The host is pasted into the endpoint addresses, where a slash, blank or quote would change
    // the address around it.
    if (host.empty() || host.find_first_of("/ \t\r\n\"\\") != std::string::npos)
      throw std::runtime_error("the update host must be a bare host name");
    std::string pub = read_file(argv[4]);
    // A minisign public-key file: an untrusted comment line, then the key line.
    if (pub.rfind("untrusted comment: ", 0) != 0 || std::count(pub.begin(), pub.end(), '\n') < 1)
      throw std::runtime_error(std::string(argv[4]) + " is not a minisign public-key file");
    // The built-in list applies only when the argument is left out. An empty argument is still an
    // argument, and relay_list() refuses it as an empty list.
    const json relays = relay_list(argc == 7 ? argv[6] : "relay-a.skarvel.game:3478,relay-b.skarvel.game:3478");
    // The text is complete before the output file is opened and truncated, so a configuration
    // error leaves an earlier output as it was.
    std::string out = generate(cfg, cap, host, skarvel::encode_base64(pub), relays);
    std::ofstream f(argv[5], std::ios::binary | std::ios::trunc);
    f << out;
    // One test covers opening, writing and flushing, because a stream that failed earlier stays
    // failed.
    if (!f.flush()) throw std::runtime_error(std::string("cannot write ") + argv[5]);
  } catch (const std::exception& e) {
    std::cerr << "skarvel-config-gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
