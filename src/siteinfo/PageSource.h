#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace velmora::siteinfo {

// What the site information window reads of the main window, afresh at every step that uses it.
class PageSource {
 public:
  virtual ~PageSource() = default;
  // The text of the main window's address box.
  virtual std::string enteredAddress() = 0;
  virtual std::string pageTitle() = 0;
  virtual std::string pageLocation() = 0;
  virtual bool viewShown() = 0;
  // Whether the page came over an encrypted connection.
  virtual bool pageEncrypted() = 0;
  // How many logins are kept for the shown page's site, answered later; nothing when they cannot be
  // counted (no site, no keyring, a run that keeps none).
  virtual void countSavedLogins(std::function<void(std::optional<std::size_t>)> done) = 0;
  // Forgets every login kept for the shown page's site; answers whether that worked.
  virtual void forgetSavedLogins(std::function<void(bool)> done) = 0;
};

}  // namespace velmora::siteinfo
