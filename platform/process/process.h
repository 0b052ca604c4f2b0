#pragma once
// Starting other programs without a shell: the argument list goes to the
// program as it is, so no character in it can change what runs.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Process {
  int pid = -1;  // -1: not running (never started, or already waited for)
};

// Starts `program` with the arguments after it (argv[0] is the program's
// name as given) in `folder` ("" = the current folder), with this process's
// environment. A program name without '/' is looked up in PATH, as a shell
// would, but nothing else of a shell applies. On failure returns false and
// sets *error to the errno value when error is given.
bool StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, Process* process, int* error = nullptr);

constexpr int kStillRunning = -1000;
// Waits for the process to end, at most timeoutMs (a negative value: no
// limit). Returns its exit code, 128 + the signal that ended it, or
// kStillRunning when the time ran out; -1 for a process that is not running.
int WaitProcess(Process& process, int timeoutMs = -1);

// Ends a running process (SIGKILL) and reaps it.
void KillProcess(Process& process);

// True for a regular file this user may execute.
bool IsExecutableFile(const std::string& path);

// True for an address the desktop opener may be given: "http://" or
// "https://" (any letter case) and a host, at most 2048 bytes, printable
// ASCII and none of the characters an address never holds unescaped
// (space, quotes, '<', '>', '\', '^', '`', '{', '|', '}').
bool IsWebAddress(std::string_view address);

// Hands a web address to the desktop's opener (xdg-open, found in PATH) and
// waits a few seconds for it to return. Anything IsWebAddress refuses is
// ignored. True when the opener ran and reported success.
bool OpenWebAddress(std::string_view address);

}  // namespace platform
