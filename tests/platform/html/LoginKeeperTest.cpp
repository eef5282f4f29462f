// The keeper of the web forms' logins between the view and the keyring: what it asks the keyring,
// and what it makes of a keyring that cannot be reached. Real: the keeper, the list of sites never
// asked about in a scratch folder. Faked: the keyring (in memory, or one that always fails) and the
// loop (the manual one).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/ManualLoop.h"
#include "platform/html/LoginKeeper.h"
#include "platform/profile/NeverSaveSites.h"
#include "support/ScratchFolder.h"

namespace velmora::html {
namespace {

// A keyring in memory that can be made unreachable; it counts what is stored.
class FakeKeyring : public secrets::FormPasswords {
 public:
  void find(const std::string& origin, Found done) override {
    ++finds;
    if (!reachable) return done(std::nullopt, "no Secret Service on the bus");
    std::vector<secrets::FormLogin> found;
    for (const auto& login : logins)
      if (login.origin == origin) found.push_back(login);
    done(std::move(found), {});
  }
  void store(const secrets::FormLogin& login, std::function<void(bool)> done) override {
    stored.push_back(login);
    done(reachable);
  }
  void forget(const std::string&, const std::string&, std::function<void(bool)> done) override { done(reachable); }
  bool reachable = true;
  int finds = 0;
  std::vector<secrets::FormLogin> logins;
  std::vector<secrets::FormLogin> stored;
};

class LoginKeeperTest : public ::testing::Test {
 protected:
  SaveDecision sent(const std::string& user, const std::string& password) {
    std::optional<SaveDecision> decision;
    keeper.sent({kPage, kPage, kPage, {{"text", "u", user}, {"password", "p", password}}},
                [&](SaveDecision d) { decision = std::move(d); });
    EXPECT_TRUE(decision.has_value()) << "the keyring's answer was not passed on";
    return decision.value_or(SaveDecision{});
  }
  std::vector<SavedLogin> offered() {
    std::optional<std::vector<SavedLogin>> logins;
    keeper.offer(kPage, kPage, kPage, [&](std::vector<SavedLogin> l) { logins = std::move(l); });
    EXPECT_TRUE(logins.has_value());
    return logins.value_or(std::vector<SavedLogin>{});
  }

  static constexpr const char* kPage = "https://konto.test/anmelden";
  forms::ManualLoop loop;
  testing::ScratchFolder profile;
  profile::NeverSaveSites never{loop, profile.path().string()};
  FakeKeyring keyring;
  LoginKeeper keeper{keyring, never};
};

TEST_F(LoginKeeperTest, WithoutAKeyringNothingIsAskedFilledOrStored) {
  keyring.reachable = false;
  EXPECT_EQ(sent("anna", "geheim").step, SaveStep::Nothing);
  EXPECT_TRUE(offered().empty());
  EXPECT_EQ(keyring.finds, 2);
  EXPECT_TRUE(keyring.stored.empty());
}

TEST_F(LoginKeeperTest, AKnownLoginSentAsItIsBecomesTheMostRecentlyUsedWithoutAQuestion) {
  keyring.logins = {{"https://konto.test", "https://konto.test", "anna", "u", "p", "geheim", 10}};
  EXPECT_EQ(sent("anna", "geheim").step, SaveStep::Used);
  ASSERT_EQ(keyring.stored.size(), 1u);
  EXPECT_EQ(keyring.stored[0].user, "anna");
  // A site said never for is not even looked up.
  never.add("https://konto.test");
  keyring.finds = 0;
  EXPECT_EQ(sent("bert", "anders").step, SaveStep::Nothing);
  EXPECT_EQ(keyring.finds, 0);
}

}  // namespace
}  // namespace velmora::html
