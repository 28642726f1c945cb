/*
 * Fills the placeholders of a fixed script with the token and the names shared with the shell. In
 * the page, invoke posts ordinary arguments as JSON to the message handler and sends buffers and
 * blobs as the body of a fetch; either way the reply is JSON text that settle turns into a value
 * or a thrown string. A Channel enters itself in a map under a rising id and serialises to that
 * id. __SKARVEL_DELIVER__ takes a batch of [id, message] pairs, skips ids without a listener, and
 * logs a listener's exception so the rest still arrive.
 */
#include "webview/bridge_script.h"

#include "webview/webview.h"

#include <stdexcept>

namespace skarvel::webview {

namespace {

// The token lives only inside this closure: a page of another origin cannot
// read it, and every call is refused without it. Channel messages arrive as
// JSON text through __SKARVEL_DELIVER__ and are parsed here, never evaluated.
constexpr std::string_view kScript = R"js((() => {
  'use strict';
  if (window.__SKARVEL__ || !window.webkit || !window.webkit.messageHandlers) return;
  const TOKEN = '@TOKEN@';
  const handler = window.webkit.messageHandlers['@HANDLER@'];
  const post = handler.postMessage.bind(handler);
  const INVOKE = '@ORIGIN@@INVOKE@';
  const CHANNEL = '@CHANNEL@';
  const channels = new Map();
  let nextChannel = 1;

  class Channel {
    #id;
    constructor() {
      this.#id = nextChannel++;
      this.onmessage = null;
      channels.set(this.#id, this);
    }
    get id() { return this.#id; }
    // Later messages on a closed channel are dropped.
    close() { channels.delete(this.#id); }
    toJSON() { return { [CHANNEL]: this.#id }; }
  }

  const text = (e) => (typeof e === 'string' ? e : e && e.message ? String(e.message) : String(e));
  function settle(reply) {
    let answer;
    try {
      answer = JSON.parse(reply);
    } catch (e) {
      throw 'malformed answer';
    }
    if (answer.ok) return answer.value;
    throw String(answer.error);
  }
  // A header may hold only characters up to U+00FF, so a value travels as its
  // UTF-8 bytes, one character a byte, and the shell puts them back together:
  // any text arrives whole, and as in JSON calls a lone surrogate half becomes U+FFFD.
  const utf8 = new TextEncoder();
  const bytes = (value) => {
    let out = '';
    for (const b of utf8.encode(String(value))) out += String.fromCharCode(b);
    return out;
  };
  const entries = (h) => (h instanceof Headers || Array.isArray(h) ? [...h] : Object.entries(h || {}));
  const isRaw = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v) || v instanceof Blob;

  async function invoke(cmd, args = {}, options = {}) {
    if (typeof cmd !== 'string') throw 'command name must be text';
    let reply;
    try {
      if (isRaw(args)) {
        const headers = new Headers();
        for (const [name, value] of entries(options && options.headers)) headers.append(name, bytes(value));
        headers.set('@TOKEN_HEADER@', TOKEN);
        const res = await fetch(INVOKE + encodeURIComponent(cmd.toWellFormed()), { method: 'POST', body: args, headers });
        reply = await res.text();
      } else {
        reply = await post(JSON.stringify({ token: TOKEN, cmd, args }));
      }
    } catch (e) {
      throw text(e);
    }
    return settle(reply);
  }

  Object.defineProperty(window, '__SKARVEL_DELIVER__', {
    value: (batch) => {
      for (const [id, message] of JSON.parse(batch)) {
        const ch = channels.get(id);
        if (!ch || typeof ch.onmessage !== 'function') continue;
        try {
          ch.onmessage(message);
        } catch (e) {
          console.error(e);
        }
      }
    },
  });
  Object.defineProperty(window, '__SKARVEL__', {
    value: Object.freeze({ app: true, invoke, Channel }),
    enumerable: true,
  });
})();
)js";

// Replaces each occurrence from left to right and goes on after the inserted text, so the loop
// ends even if the new text contains the old. In "a@X@b" with "12" for "@X@", the search resumes
// at index 3, on the "b". The searched text must not be empty, as an empty one matches everywhere.
void replace(std::string& s, std::string_view from, std::string_view to) {
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::string bridge_script(std::string_view token) {
  // The token goes unescaped into a quoted script literal, and these characters can neither end
  // the literal nor form a placeholder for the later replacements. Capitals are refused too: "AB"
  // throws.
  if (token.find_first_not_of("0123456789abcdef") != std::string_view::npos)
    throw std::invalid_argument("bridge token must be hexadecimal");
  std::string s(kScript);
  // The closing @ keeps the two names apart: "@TOKEN@" does not occur in "@TOKEN_HEADER@".
  replace(s, "@TOKEN_HEADER@", kTokenHeader);
  replace(s, "@TOKEN@", token);
  // Bridge::attach registers its handler under the same constant; with two different names the
  // script would find no handler to post to.
  replace(s, "@HANDLER@", kMessageHandler);
  replace(s, "@ORIGIN@", kOrigin);
  // The script has this placeholder directly after the origin's, so the path follows the origin
  // and the encoded command name follows the path.
  replace(s, "@INVOKE@", kInvokePath);
  // Bridge::dispatch looks for this key: channel 3 travels as {"__skarvel_channel__":3}. It takes
  // only ids above zero, which fits the script's count from 1.
  replace(s, "@CHANNEL@", kChannelKey);
  return s;
}

}  // namespace skarvel::webview
