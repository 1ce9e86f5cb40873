// The test peers on Linux: child processes through posix_spawn, the test
// site as a child python3.
#include "test_support.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace kelvora::updater::testing {

namespace {

// The pointers borrow from the strings in argv, which must therefore outlive the spawn call. The
// final null is how posix_spawnp finds the end of the list.
std::vector<char*> argv_of(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

pid_t spawn_with_stdout(const std::vector<std::string>& argv, int& read_end) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    pid_t pid = -1;
    auto args = argv_of(argv);
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its own write end. While it stayed open, the pipe would still have a
    // writer and a read up to end of file would never finish.
    close(pipe_fds[1]);
    if (rc != 0) {
        close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    read_end = pipe_fds[0];
    return pid;
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp replaces the six X characters inside this string, so the string holds the real
    // folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvora-updater-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

int run(const std::vector<std::string>& argv, std::string* output) {
    int read_end = -1;
    pid_t pid = spawn_with_stdout(argv, read_end);
    std::string text;
    char buffer[4096];
    ssize_t count;
    // The output is drained before waitpid. A child that fills the pipe blocks until someone
    // reads, so waiting for its exit first could hang both sides.
    while ((count = read(read_end, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    close(read_end);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = text;
    // A child ended by a signal has no exit status of its own and is reported as 128.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TestSite::TestSite() : m_root(m_dir.path() / "site"), m_tls(m_dir.path() / "tls") {
    std::filesystem::create_directories(m_root);
    int read_end = -1;
    m_pid = spawn_with_stdout({"/usr/bin/python3", KELVORA_UPDATER_TEST_DIR "/site_server.py", "--root",
                               m_root.string(), "--tls-dir", m_tls.string()},
                              read_end);
    // Collects the first line byte by byte: "PORT 8443" gives m_port 8443. End of file also ends
    // the loop, so a site that exits early leaves a line without the prefix.
    std::string line;
    char c;
    while (read(read_end, &c, 1) == 1 && c != '\n') line += c;
    close(read_end);
    if (!line.starts_with("PORT ")) {
        // The destructor does not run for an object whose constructor throws, so the child is
        // stopped and reaped here.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("the test site did not start");
    }
    m_port = std::stoi(line.substr(5));
}

TestSite::~TestSite() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

}  // namespace kelvora::updater::testing
