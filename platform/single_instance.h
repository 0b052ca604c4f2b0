#pragma once
// One running copy per run folder: a lock file held with flock, and a local
// socket beside it on which later copies ask the first one to raise its
// window. Where the folder cannot hold them (read-only, or the lock file's
// name taken by something else), a socket in the abstract namespace, named
// after the folder's identity, does both jobs: only one process can bind it.

#include <functional>
#include <string>

namespace platform {

class SingleInstance {
 public:
  enum class Role { First, Second, Error };

  SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();  // Stop

  // Takes "<name>.lock" in folder ("" = current folder). First: this copy
  // holds the lock and listens for raise requests. Second: another copy
  // holds it and has been asked to raise its window. Error: neither the
  // lock file nor the fallback could be made; Problem() says why (the
  // caller may carry on as the first copy).
  Role Start(const std::string& folder, const std::string& name);
  // First copy, once per frame: calls onRaise for each waiting request.
  // Never blocks. Returns the number of requests.
  int Poll(const std::function<void()>& onRaise);
  // Closes the socket and the lock; removes the socket file.
  void Stop();
  // Why Start gave Error; empty otherwise.
  const std::string& Problem() const { return problem_; }

 private:
  Role StartWithoutLockFile(const std::string& folder, const std::string& name,
                            const std::string& why);

  int lockFd_ = -1;
  int socketFd_ = -1;
  std::string socketPath_;
  std::string problem_;
};

}  // namespace platform
