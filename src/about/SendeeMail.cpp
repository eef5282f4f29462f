/*
 * Joins the address, subject and body into one mailto: string with no encoding, and asks the shell
 * to open it as a new message.
 */
#include "about/SendeeMail.h"

namespace velmora::about {

std::string mailtoAddress(const std::string& eMail, const std::string& Subject, const std::string& Body) {
  return "mailto:" + eMail + "?Subject=" + Subject + "&Body=" + Body;
}

void SendeeMail(shell::Shell& shell, const std::string& eMail, const std::string& Subject, const std::string& Body) {
  shell.openUri(mailtoAddress(eMail, Subject, Body));
}

}  // namespace velmora::about
