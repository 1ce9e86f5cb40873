/*
 * Carries commands from the page's JavaScript to the host's handlers. The injected script posts
 * each call to a custom address, with the command name in the path and the payload as the body.
 * accept moves the call to a worker thread, where handle checks origin, name and grant before it
 * reads the body, then lets CommandTable::dispatch run the handler. The reply goes back through
 * the call's finish.
 */
#include "bridge.h"

#include "assets.h"

namespace kelvora::host {

// invoke sends binary payloads as octet-stream and anything else as JSON, with null or undefined
// becoming "{}". A Content-Type given by the caller is dropped, so the header always matches the
// body that handle will classify. Error replies are thrown as plain text, not as Error objects.
// The property is frozen and not writable, and a second injection returns early, since redefining
// it would throw.
std::string bridge_script() {
    // Blobs and files are read into an ArrayBuffer here: WebKitGTK cannot
    // take a Blob as the body of a request to a custom scheme.
    return R"js((() => {
  'use strict';
  const name = ')js" +
           std::string(bridge_object_name) + R"js(';
  if (Object.prototype.hasOwnProperty.call(window, name)) return;
  const endpoint = 'ipc://localhost/';
  async function toBody(payload) {
    if (payload instanceof ArrayBuffer) return { raw: true, body: payload };
    if (ArrayBuffer.isView(payload))
      return { raw: true, body: payload.buffer.slice(payload.byteOffset, payload.byteOffset + payload.byteLength) };
    if (typeof Blob !== 'undefined' && payload instanceof Blob) return { raw: true, body: await payload.arrayBuffer() };
    return { raw: false, body: JSON.stringify(payload === undefined || payload === null ? {} : payload) };
  }
  function headersOf(options) {
    const headers = {};
    const given = options && options.headers;
    if (!given) return headers;
    const entries = typeof given.entries === 'function' && !Array.isArray(given) ? Array.from(given.entries()) : Object.entries(given);
    for (const [key, value] of entries) {
      if (String(key).toLowerCase() !== 'content-type') headers[String(key)] = String(value);
    }
    return headers;
  }
  async function invoke(command, payload, options) {
    const { raw, body } = await toBody(payload);
    const headers = headersOf(options);
    headers['Content-Type'] = raw ? 'application/octet-stream' : 'application/json';
    let response;
    try {
      response = await fetch(endpoint + encodeURIComponent(String(command)), { method: 'POST', headers, body });
    } catch (error) {
      throw 'Komut masaüstü uygulamasına ulaşamadı: ' + String(command);
    }
    const text = await response.text();
    if (!response.ok) throw text;
    return text === '' ? null : JSON.parse(text);
  }
  Object.defineProperty(window, name, { value: Object.freeze({ invoke }), enumerable: false, configurable: false, writable: false });
})();
)js";
}

// The command table and pool are borrowed and must outlive the bridge.
CommandBridge::CommandBridge(const CommandTable& commands, WorkerPool& pool, std::string page_origin,
                             std::size_t body_limit)
    : m_commands(commands), m_pool(pool), m_page_origin(std::move(page_origin)), m_body_limit(body_limit) {}

void CommandBridge::accept(IncomingCommand call) {
    // The call is moved into the task because accept returns before it runs. The task also holds
    // this, so the bridge must outlive its queued work.
    m_pool.post([this, call = std::move(call)]() mutable { call.finish(handle(call)); });
}

CommandReply CommandBridge::handle(IncomingCommand& call) const {
    // Frames from other origins may reach the bridge's address too; only the
    // host's own page may run commands.
    if (call.origin != m_page_origin)
        return {ReplyStatus::Refused, "Komut yalnızca uygulamanın kendi sayfasından çalıştırılabilir"};

    std::string_view path = call.path;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    CommandRequest request;
    request.window_label = call.window_label;
    // The byte-exact decoder is used so that the check below can reject bad UTF-8 and not see it
    // replaced. "/plugin%3Aopener%7Copen_url" gives "plugin:opener|open_url".
    request.command = percent_decode(path);
    if (!is_valid_utf8(request.command) || request.command.empty())
        return CommandReply::failed("Komut adı okunamadı");
    // A command this window may not run is refused before its body is read;
    // dispatch words the refusal.
    if (!is_command_permitted(request.window_label, request.command)) return m_commands.dispatch(request);

    request.headers = call.headers;
    auto type = request.headers.find("content-type");
    // A prefix test lets parameters follow the type. A missing or different type counts as JSON,
    // and read_string_argument then rejects a body that does not parse.
    bool raw = type != request.headers.end() && type->second.starts_with("application/octet-stream");
    request.payload_kind = raw ? PayloadKind::Raw : PayloadKind::Json;

    auto body = call.read_body(m_body_limit);
    if (!body) return CommandReply::failed(body.error().message);
    request.body = std::move(body.value());
    return m_commands.dispatch(request);
}

}  // namespace kelvora::host
