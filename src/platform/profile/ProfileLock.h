#pragma once

#include <string>

namespace velmora::profile {

// Keeps a second program off a profile's site data for as long as this object lives: an advisory
// lock on a file in the data folder. The kernel lets go of it when the process ends, however it
// ends, so a crash never leaves a stale lock behind.
class ProfileLock {
 public:
  enum class State {
    Held,      // this process holds the lock
    Taken,     // another process holds it
    Unusable,  // no lock could be made here (the folder refuses the file, or the system the lock)
  };

  explicit ProfileLock(const std::string& dataFolder);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  State state() const { return state_; }
  // Why the lock is unusable, for the log.
  const std::string& reason() const { return reason_; }

  static constexpr const char* kFileName = "lock";

 private:
  int fd_ = -1;
  State state_ = State::Unusable;
  std::string reason_;
};

}  // namespace velmora::profile
