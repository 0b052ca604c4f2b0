#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

constexpr char kRaiseRequest[] = "raise";

std::string InFolder(const std::string& folder, const std::string& file) {
    if (folder.empty()) {
        return file;
    }
    return folder.back() == '/' ? folder + file : folder + "/" + file;
}

// Socket addresses hold about 100 bytes; a deeper run folder is reached
// through the folder's descriptor instead of its full path.
bool MakeAddress(const std::string& path, int folderFd, const std::string& file, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::string name = path;
    if (name.size() >= sizeof address->sun_path) {
        name = "/proc/self/fd/" + std::to_string(folderFd) + "/" + file;
    }
    if (name.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, name.c_str(), name.size());
    return true;
}

}  // namespace

SingleInstance::~SingleInstance() { Stop(); }

SingleInstance::Role SingleInstance::Start(const std::string& folder, const std::string& name) {
    Stop();
    std::string lockPath = InFolder(folder, name + ".lock");
    std::string socketFile = name + ".sock";
    std::string socketPath = InFolder(folder, socketFile);

    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Role::Error;
    }
    int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address;
    bool haveAddress = MakeAddress(socketPath, folderFd, socketFile, &address);

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        if (haveAddress) {
            int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (sender >= 0) {
                ::sendto(sender, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&address), sizeof address);
                ::close(sender);
            }
        }
        if (folderFd >= 0) {
            ::close(folderFd);
        }
        return Role::Second;
    }
    lockFd_ = fd;

    // A socket file left by a copy that was killed is stale: we hold the lock.
    ::unlink(socketPath.c_str());
    if (haveAddress) {
        int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener >= 0 &&
            ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            socketFd_ = listener;
            // Absolute, so Stop removes the right file after a change of folder.
            std::error_code ignored;
            socketPath_ = std::filesystem::absolute(socketPath, ignored).string();
        } else if (listener >= 0) {
            ::close(listener);
        }
    }
    if (folderFd >= 0) {
        ::close(folderFd);
    }
    return Role::First;
}

int SingleInstance::Poll(const std::function<void()>& onRaise) {
    if (socketFd_ < 0) {
        return 0;
    }
    int requests = 0;
    char buffer[64];
    // Bounded: a flood of requests is handled over several frames.
    for (int i = 0; i < 16; ++i) {
        ssize_t got = ::recv(socketFd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            break;
        }
        if (static_cast<size_t>(got) == sizeof kRaiseRequest - 1 &&
            std::memcmp(buffer, kRaiseRequest, sizeof kRaiseRequest - 1) == 0) {
            ++requests;
            if (onRaise) {
                onRaise();
            }
        }
    }
    return requests;
}

void SingleInstance::Stop() {
    if (socketFd_ >= 0) {
        ::close(socketFd_);
        socketFd_ = -1;
        ::unlink(socketPath_.c_str());
        socketPath_.clear();
    }
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

}  // namespace platform
