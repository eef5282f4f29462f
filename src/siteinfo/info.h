#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "siteinfo/PageSource.h"

namespace velmora::siteinfo {

// Marker texts that stand for missing values.
inline constexpr const char* kNoSiteMarker = "<+- no site loaded or receiving error -+>";
inline constexpr const char* kNoUrlMarker = "<+- there is no URL specified -+>";
inline constexpr const char* kNoLocationMarker = "<+- failed to retrieve location URL -+>";
// The main window's address box before anything was typed or visited; counts as no address.
inline constexpr const char* kInitialAddress = "<+-TargetURL-+>";
// How the page came: the line below the window's own controls.
inline constexpr const char* kEncryptedLine = "Connection: encrypted";
inline constexpr const char* kNotEncryptedLine = "Connection: not encrypted";
// The logins kept for the page's site, and the question before they are forgotten.
std::string savedLoginsLine(std::size_t count);
std::string forgetLoginsQuestion(const std::string& host);
inline constexpr const char* kForgetLoginsCaption = "Vergessen";
// Content blocking of the page: the line, then the switch's caption, which says what it will do.
inline constexpr const char* kBlockedLine = "Blocked requests: ";
inline constexpr const char* kNotCountedLine = "Blocking is on; a private run counts nothing";
inline constexpr const char* kBlockingOffLine = "Blocking is off for this site";
inline constexpr const char* kNoFilterListsLine = "No filter lists installed: nothing is blocked";
inline constexpr const char* kAllowSiteCaption = "Allow this site";
inline constexpr const char* kBlockSiteCaption = "Block on this site";

// The site information window: the page's title, the address typed into the main window and the
// location the view shows. It reads the main window and writes nothing back.
class info : public forms::Form {
 public:
  info(forms::Application& app, PageSource& page);

  forms::Label Label1;
  forms::Frame Frame1;
  forms::TextBox Text1;
  forms::Frame Frame2;
  forms::TextBox Text2;
  forms::Frame Frame3;
  forms::TextBox Text3;
  forms::CommandButton Command2;
  forms::CommandButton Command1;
  // Beyond the window's own controls, below them: whether the page came encrypted.
  forms::Label connectionLine;
  // The row below it: the logins kept for the page's site, and a button that forgets them.
  forms::Label loginsLine;
  forms::CommandButton forgetLogins;
  // Two rows below it: how many of the page's requests were blocked, and the switch for the site.
  forms::Label blockingLine;
  forms::CommandButton blockingSwitch;

  void Form_Load() override;
  void Command2_Click();  // Refresh
  void Command1_Click();  // Close: hides, stays loaded
  void forgetLogins_Click();

 private:
  void fillTitle();
  void fillEnteredAddress();
  void markInitialAddress();
  void fillLocation();
  void fillConnection();
  void fillLogins();
  void fillBlocking();
  void blockingSwitch_Click();
  PageSource& page_;
  // Answers of the keyring that come after the window was unloaded find it gone.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>(0);
};

}  // namespace velmora::siteinfo
