/*
 * Runs a Python SMTP test server as a child process, with pipes on its standard input and output,
 * and reads the port it prints on startup. The constructor blocks until the first line, which must
 * be "PORT n". readLine splits the child's output into lines through the pending_ buffer. finish
 * closes the child's input and reaps it, and the destructor sends SIGTERM before calling finish.
 * The free functions read string members of the servers' one-line JSON by substring search, not a
 * full parser, and quote text into JSON.
 */
#include "support/smtp/ServerProcess.h"

#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace velmora::testing {

std::string ServerProcess::script(const std::string& name) { return std::string(VELMORA_SMTP_SCRIPTS) + "/" + name; }

ServerProcess::ServerProcess(const std::string& script, const std::vector<std::string>& args) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads from toChild and writes into fromChild; closing its copies of the parent's
  // ends lets it see end of input once in_ is closed.
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  std::vector<std::string> argv{"/usr/bin/python3", script};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends, so a read on out_ reaches end of file when the child exits.
  close(toChild[0]);
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  if (rc != 0) throw std::runtime_error("cannot start " + script);
  const std::string first = readLine();
  if (first.rfind("PORT ", 0) != 0) throw std::runtime_error(script + " did not start: " + first);
  // "PORT 2525" leaves "2525" after the five-character prefix, giving port 2525.
  port_ = std::stoi(first.substr(5));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting after the signal reaps the child so it does not linger as a zombie.
    finish();
  }
  // finish closes only in_, so out_ is closed here.
  if (out_ >= 0) close(out_);
}

std::string ServerProcess::readLine() {
  for (;;) {
    const auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    char buf[4096];
    const ssize_t n = read(out_, buf, sizeof buf);
    // On end of file or a read error, whatever is left, possibly empty, is returned; later calls
    // then return "".
    if (n <= 0) {
      std::string rest = std::move(pending_);
      pending_.clear();
      return rest;
    }
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

int ServerProcess::finish() {
  if (in_ >= 0) {
    close(in_);
    in_ = -1;
  }
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by a signal, such as the destructor's SIGTERM, yields -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string jsonString(const std::string& line, const std::string& key) {
  // Only the exact spacing "key": " matches.
  const std::string start = "\"" + key + "\": \"";
  auto pos = line.find(start);
  if (pos == std::string::npos) return "";
  pos += start.size();
  std::string out;
  for (; pos < line.size() && line[pos] != '"'; ++pos) {
    if (line[pos] != '\\') {
      out += line[pos];
      continue;
    }
    // at throws std::out_of_range if the backslash is the last character.
    const char e = line.at(++pos);
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': out += static_cast<char>(std::stoi(line.substr(pos + 1, 4), nullptr, 16)); pos += 4; break;
      default: out += e;
    }
  }
  return out;
}

bool jsonOk(const std::string& line) { return line.find("\"ok\": true") != std::string::npos; }

std::string base64Decode(const std::string& text) {
  gsize n = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &n);
  std::string out(reinterpret_cast<char*>(bytes), n);
  g_free(bytes);
  return out;
}

std::string jsonQuote(const std::string& text) {
  std::string out = "\"";
  // Reading unsigned chars keeps bytes of 0x80 and up from counting as control characters, so they
  // pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace velmora::testing
