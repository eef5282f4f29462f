#pragma once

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
};

}  // namespace velmora::siteinfo
