// One browser per profile on a session bus of the test's own (GTestDBus): the first browser runs in a
// process of its own (the peer program), and this process makes the later starts. Real: the bus
// daemon, GApplication on both sides, the processes. Nothing is faked.

#include "app/SingleInstance.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace velmora::app {
namespace {

using Role = SingleInstance::Role;
constexpr const char* kId = "org.velmora.Velmora.Profile_test";
// The answer time guards a later start against a hung browser. Where the browser is meant to answer,
// a busy machine must not make it look hung, so these starts wait far longer than the program does.
constexpr std::chrono::minutes kPatient{10};
// Where it is meant not to answer, the test need not wait the program's full 5 s.
constexpr std::chrono::milliseconds kImpatient{200};

// The first browser of the profile: the peer program, which reports on stdout.
class FirstBrowser {
 public:
  FirstBrowser() {
    const char* argv[] = {VELMORA_INSTANCE_PEER, kId, nullptr};
    int in = -1, out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &pid_, &in, &out, nullptr, &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    in_ = in;
    out_ = fdopen(out, "r");
  }
  ~FirstBrowser() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    close(in_);  // the peer ends when its input closes
    int status = 0;
    waitpid(pid_, &status, 0);
    fclose(out_);
  }

  // Waits for the peer's next line, however long it takes; empty when the peer has ended.
  std::string nextLine() {
    char line[4096];
    if (!out_ || !fgets(line, sizeof line, out_)) return {};
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  void startReceiving() { ASSERT_EQ(write(in_, "receive\n", 8), 8); }
  void stop() { kill(pid_, SIGSTOP); }

 private:
  GPid pid_ = 0;
  int in_ = -1;
  FILE* out_ = nullptr;
};

bool nameHasOwner(const char* name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
  }
  static void TearDownTestSuite() {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  static GTestDBus* bus_;
};

GTestDBus* SingleInstanceTest::bus_ = nullptr;

// What later starts hand over before the first browser has a receiver waits, in order, and reaches
// it once it has one; after that each arrives at once. A start without an address asks only for
// the window to come to the front (an empty address).
TEST_F(SingleInstanceTest, LaterStartsHandOverAndWhatCameEarlyWaitsInOrderForTheReceiver) {
  FirstBrowser first;
  ASSERT_EQ(first.nextLine(), "First");
  EXPECT_TRUE(nameHasOwner(kId));

  for (const char* address : {"https://a.test/", "", "https://b.test/?q=1"}) {
    SingleInstance later(kId, kPatient);
    EXPECT_EQ(later.claim(address), Role::HandedOver) << address << ": " << later.failure();
  }
  first.startReceiving();
  EXPECT_EQ(first.nextLine(), "received https://a.test/");
  EXPECT_EQ(first.nextLine(), "received ");
  EXPECT_EQ(first.nextLine(), "received https://b.test/?q=1");

  SingleInstance later(kId, kPatient);
  EXPECT_EQ(later.handOverToRunning("https://c.test/"), Role::HandedOver) << later.failure();
  EXPECT_EQ(first.nextLine(), "received https://c.test/");
}

// A first browser that does not answer (stopped, as a hung one) fails the hand-over once the answer
// time is up, both for a start that has the profile's lock and for one that has not, and says why.
TEST_F(SingleInstanceTest, ABrowserThatDoesNotAnswerFailsTheHandOverWithAReason) {
  FirstBrowser first;
  ASSERT_EQ(first.nextLine(), "First");
  first.stop();
  for (const char* address : {"https://a.test/", ""}) {
    SingleInstance claiming(kId, kImpatient);
    EXPECT_EQ(claiming.claim(address), Role::Failed) << address;
    EXPECT_NE(claiming.failure().find("did not answer"), std::string::npos) << claiming.failure();
    SingleInstance withoutLock(kId, kImpatient);
    EXPECT_EQ(withoutLock.handOverToRunning(address), Role::Failed) << address;
    EXPECT_NE(withoutLock.failure().find("did not answer"), std::string::npos) << withoutLock.failure();
    // The address stays out of what is said: it may carry a password.
    EXPECT_EQ(claiming.failure().find("a.test"), std::string::npos) << claiming.failure();
  }
}

// Without a running browser, a start that has the profile takes the name; one that has not (another
// program holds the lock) hands nothing over and leaves the name free.
TEST_F(SingleInstanceTest, OnlyAStartThatHasTheProfileTakesTheName) {
  {
    SingleInstance withoutLock(kId);
    EXPECT_EQ(withoutLock.handOverToRunning("https://a.test/"), Role::Alone);
    EXPECT_FALSE(nameHasOwner(kId));
  }
  SingleInstance first(kId);
  EXPECT_EQ(first.claim(""), Role::First);
  EXPECT_TRUE(nameHasOwner(kId));
}

}  // namespace
}  // namespace velmora::app
