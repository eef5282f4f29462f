#pragma once

namespace velmora::mail {

// The fixed places and names of the mail plugin, chosen at build time.

// The server the window offers first; the user types over it.
inline constexpr const char* kDefaultServer = "mail.example.org";
// Stands in the sender's address box until the user types their own.
inline constexpr const char* kPlaceholderSender = "dein.name@example.org";
// The author's contact address, the window's default recipient ("Orvanek").
inline constexpr const char* kAuthorAddress = "orvanek@example.net";
// The domain this client names in its greeting; it does not depend on the user's input.
inline constexpr const char* kHeloDomain = "velmora.invalid";
// The mailer identification in every message.
inline constexpr const char* kMailer = "Velmora Mailplugin 1.4";

}  // namespace velmora::mail
