#pragma once

#include <string>

#include "platform/shell/Shell.h"

namespace velmora::about {

// "mailto:" + eMail + "?Subject=" + Subject + "&Body=" + Body, every part as it is: nothing is
// encoded or checked, and both fields are present also when they are empty.
std::string mailtoAddress(const std::string& eMail, const std::string& Subject, const std::string& Body);

// Opens a new, unsent message in the user's mail program by handing the mailto: address to the
// desktop. Reports nothing: without a mail program, or without a shell at all, nothing happens.
void SendeeMail(shell::Shell& shell, const std::string& eMail, const std::string& Subject, const std::string& Body);

}  // namespace velmora::about
