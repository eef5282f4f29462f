#include "platform/profile/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::profile {

ProfileLock::ProfileLock(const std::string& dataFolder) {
  const std::string path = dataFolder + "/" + kFileName;
  // Close-on-exec: a page or network process that inherited the descriptor would hold the lock
  // beyond the program's end.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    reason_ = path + ": " + std::strerror(errno);
    return;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Held;
    return;
  }
  const int error = errno;
  close(fd_);
  fd_ = -1;
  if (error == EWOULDBLOCK) {
    state_ = State::Taken;
  } else {
    reason_ = path + ": " + std::strerror(error);
  }
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace velmora::profile
