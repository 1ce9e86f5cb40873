#pragma once

#include "commands.h"
#include "platform.h"
#include "worker_pool.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvora::host {

// Large enough for exported spreadsheets and PDFs of tens of megabytes; a
// larger body is refused instead of buffered without bound.
inline constexpr std::size_t max_command_body_bytes = 64 * 1024 * 1024;

// The name under which the page finds the bridge object in its global scope.
inline constexpr std::string_view bridge_object_name = "__KELVORA_HOST__";

// The script injected before any script of the page: it defines
// `invoke(command, payload, options)` on the bridge object.
std::string bridge_script();

// Takes the page's calls off the main thread: reads the body, checks the
// sender and the grant, runs the command on the pool and answers.
class CommandBridge {
public:
    CommandBridge(const CommandTable& commands, WorkerPool& pool, std::string page_origin,
                  std::size_t body_limit = max_command_body_bytes);

    void accept(IncomingCommand call);

    // Exposed for testing: the whole call, on the calling thread.
    CommandReply handle(IncomingCommand& call) const;

private:
    const CommandTable& m_commands;
    WorkerPool& m_pool;
    std::string m_page_origin;
    std::size_t m_body_limit;
};

}  // namespace kelvora::host
