// SMTP benchmark, run by hand: `velmora_bench_smtp`. Needs /usr/bin/python3 with aiosmtpd and curl.
//
// 1. Delivery time: one message from the mail window (real GIO socket, GLib loop, no toolkit) to
//    aiosmtpd on 127.0.0.1, against curl's SMTP upload of the same message to the same server in
//    the same run. Medians of several rounds; goal: within 1.2x of curl.
// 2. CPU while waiting: the scripted server waits 2 s before each reply; the CPU time this process
//    uses during the send, against the send's wall time. Goal: under 2 %.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/Median.h"
#include "mail/MessageText.h"
#include "mail/mailfenster.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormInstance.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/net/gio/GioTcpSocket.h"
#include "platform/registry/MemoryStore.h"
#include "platform/shell/RecordingShell.h"
#include "support/smtp/ServerProcess.h"

namespace {

using velmora::bench::median;

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr const char* kSubject = "Benchmark";
constexpr const char* kBody = "Hallo Orvanek,\r\ndies ist eine Testnachricht.\r\nGruss";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// One send from a freshly loaded mail window; returns whether it succeeded.
bool sendOnce(const std::string& server, double* wall, double* cpu) {
  gtk::GlibEventLoop loop;
  forms::Application app(loop, nullptr);
  app.setMessageBoxHandler([](const std::string&, const std::string&) {});
  app.setExitHandler([] {});
  // The mail window uses neither the registry nor the shell.
  registry::Registry registry{std::make_shared<registry::MemoryStore>()};
  shell::RecordingShell shell;
  Services services(registry, shell);
  services.makeTcpSocket = [](forms::Form& form, const std::string& name) {
    return std::make_unique<net::GioTcpSocket>(form.app(), name);
  };
  forms::FormInstance<mail::mailfenster> mail(app, [&] { return std::make_unique<mail::mailfenster>(app, services); });
  mail->Show();
  mail->Text1.userEdited(server);
  mail->Text6.userEdited(kSubject);
  mail->Text7.userEdited(kBody);
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  mail->Command1.userPushed();
  *wall = seconds(Clock::now() - t0);
  *cpu = cpuSeconds() - cpu0;
  return mail->Label7.Caption() == "Nachricht verschickt !";
}

// curl's upload of the same message; returns the wall time of the whole curl run.
double curlOnce(int port, const std::string& file, bool* ok) {
  const std::string url = "smtp://127.0.0.1:" + std::to_string(port);
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/usr/bin/curl", "curl", "-s", "--url", url.c_str(), "--mail-from", "dein.name@example.org", "--mail-rcpt",
          "orvanek@example.net", "--upload-file", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return seconds(Clock::now() - t0);
}

}  // namespace

int main() {
  using velmora::testing::ServerProcess;
  constexpr int kRounds = 21;

  // --- 1. delivery time against curl ---
  ServerProcess aiosmtpd(ServerProcess::script("aiosmtpd_server.py"), {});
  const std::string server = "127.0.0.1:" + std::to_string(aiosmtpd.port());

  // curl gets the message as it is before the SMTP end mark; it adds that itself.
  mail::MailFields fields{server, "Dein Name", "dein.name@example.org", "Orvanek", "orvanek@example.net", kSubject, kBody};
  std::string message = mail::messageText(fields, std::time(nullptr));
  message.resize(message.size() - 3);
  char path[] = "/tmp/velmora-bench-smtp-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, message.data(), message.size()) != static_cast<ssize_t>(message.size())) return 1;
  close(fd);

  std::vector<double> ours, curls;
  for (int i = 0; i < kRounds; ++i) {
    double wall = 0, cpu = 0;
    bool curlOk = false;
    // Alternate who goes first, so neither always meets a warmer server.
    if (i % 2 == 0) {
      if (!sendOnce(server, &wall, &cpu)) { std::fprintf(stderr, "our send failed\n"); return 1; }
      curls.push_back(curlOnce(aiosmtpd.port(), path, &curlOk));
    } else {
      curls.push_back(curlOnce(aiosmtpd.port(), path, &curlOk));
      if (!sendOnce(server, &wall, &cpu)) { std::fprintf(stderr, "our send failed\n"); return 1; }
    }
    if (!curlOk) { std::fprintf(stderr, "curl failed\n"); return 1; }
    ours.push_back(wall);
    // Each message is reported on the server's output; take both lines so its pipe never fills.
    aiosmtpd.readLine();
    aiosmtpd.readLine();
  }
  unlink(path);
  const double ourMedian = median(ours), curlMedian = median(curls);
  std::printf("delivery to aiosmtpd, median of %d: velmora %.2f ms, curl %.2f ms (process included), ratio %.2f "
              "(goal <= 1.20)\n",
              kRounds, ourMedian * 1e3, curlMedian * 1e3, ourMedian / curlMedian);

  // --- 2. CPU time while the server takes 2 s for each reply ---
  const std::string wait = "[\"delay\", 2000]";
  auto reply = [&](const char* text) { return wait + ", [\"reply\", \"" + text + "\\r\\n\"]"; };
  const std::string dialogue = "[" + reply("220 slow") + ", [\"expect\", \"EHLO\"], " + reply("250 slow") +
                               ", [\"expect\", \"mail\"], " + reply("250 ok") + ", [\"expect\", \"rcpt\"], " +
                               reply("250 ok") + ", [\"expect\", \"data\"], " + reply("354 go") +
                               ", [\"expect_data\"], " + reply("250 ok") + ", [\"expect\", \"quit\"], " +
                               reply("221 bye") + ", [\"expect_close\"]]";
  ServerProcess slow(ServerProcess::script("scripted_smtp_server.py"), {"--dialogue", dialogue});
  double wall = 0, cpu = 0;
  const bool sent = sendOnce("127.0.0.1:" + std::to_string(slow.port()), &wall, &cpu);
  std::printf("waiting on a slow server: %s, wall %.2f s, CPU %.3f s, CPU/wall %.3f %% (goal < 2 %%)\n",
              sent ? "sent" : "FAILED", wall, cpu, 100.0 * cpu / wall);
  return sent ? 0 : 1;
}
