#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmora::html {

// A unit that knows more than WebKit's report about how a main-frame load ended before its document
// was committed. The view tells each such unit the number of every load that starts, and asks them,
// in an order it writes down, for their verdict on a load that ended so.
class LoadVerdict {
 public:
  enum class Verdict {
    AsReported,    // nothing to add: WebKit's failure, or its cancellation, stands
    Failed,        // the navigation could not be completed, though WebKit calls it cancelled
    AwaitsAnswer,  // failed, and the user is asked what follows: nothing happens until the answer
  };
  virtual void loadStarted(std::uint64_t load) = 0;
  virtual Verdict verdict(std::uint64_t load, bool cancelled) const = 0;

 protected:
  ~LoadVerdict() = default;
};

// What the view's units may ask of the view's load state machine.
class ViewLoads {
 public:
  // Starts a navigation, in the order of every other request.
  virtual void request(std::function<void()> load) = 0;
  // Loads the address if the load numbered `load` is still the newest the view was asked for.
  virtual void loadIfNewest(std::uint64_t load, const std::string& uri) = 0;
  // A navigation that was asked for is not taken: nothing loads, and the view is not busy.
  virtual void navigationDropped() = 0;
  // The page's web process holds a navigation back; it is replaced by a fresh one.
  virtual void replaceWebProcess() = 0;
  // The user ends the page's process: the page is lost as in a crash, and Refresh brings it back.
  virtual void endWebProcess() = 0;

 protected:
  ~ViewLoads() = default;
};

}  // namespace velmora::html
