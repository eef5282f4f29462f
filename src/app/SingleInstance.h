#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct _GApplication;
struct _GDBusConnection;

namespace velmora::app {

// One running browser per profile: the program registers under the profile's name on the session
// bus. A later start of the same profile finds it there, hands its address over (or only asks the
// running browser to come to the front) and ends.
class SingleInstance {
 public:
  enum class Role {
    First,       // this program runs the profile; later starts reach it through onOpen
    HandedOver,  // a running browser has the address now: this program ends
    Alone,       // no usable session bus: nothing to find and nothing to be found
    Failed,      // a running browser has the profile but did not take the address: this program ends
  };

  // How long a later start waits for the running browser to take its address. A browser that does
  // not answer in that time is taken for hung: every link another program hands over would wait
  // with it.
  static constexpr std::chrono::milliseconds kAnswerTime{5000};

  explicit SingleInstance(const std::string& applicationId, std::chrono::milliseconds answerTime = kAnswerTime);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Registers on the bus; when another program runs the profile, hands `address` to it (empty:
  // only brings it to the front) and waits until that program has taken it, or the answer time is up.
  Role claim(const std::string& address);

  // For a run that has not got the profile (another program holds its lock): hands `address` to the
  // browser that has the profile's name on the bus, if one does, and never takes the name itself, so
  // that no later start hands an address to this run. Alone when no browser has it.
  Role handOverToRunning(const std::string& address);

  // Why the hand-over failed, for the user, after claim returned Failed.
  const std::string& failure() const { return failure_; }

  // Receives what later starts hand over: an address, or an empty text for "come to the front".
  // What arrived before a receiver was set is delivered to it at once, in order.
  void setReceiver(std::function<void(const std::string&)> receiver);

 private:
  class Deadline;

  void received(const std::string& address);
  Role handOver(_GDBusConnection* bus, const std::string& address, const Deadline& deadline);
  Role failed(const std::string& address, const std::string& reason);

  std::string applicationId_;
  std::chrono::milliseconds answerTime_;
  std::string failure_;
  _GApplication* application_ = nullptr;
  std::function<void(const std::string&)> receiver_;
  std::vector<std::string> waiting_;
};

// When the session bus that the environment names cannot be reached, forgets it for this process, so
// that nothing started later counts on it (WebKit's sandbox would try to share its socket with the
// pages and end the program when it is not there). Returns whether a usable bus remains.
bool forgetUnusableSessionBus();

// An address as another start hands it over: a path relative to that start's working folder is
// made absolute, because the running browser works in another folder; everything else stays as typed.
std::string addressForHandOver(const std::string& address);

}  // namespace velmora::app
