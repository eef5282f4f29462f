// The mail window and its SMTP dialogue, headless: the manual loop (virtual time, so time-outs take
// no real time), a recording toolkit, and a scripted socket with a scripted server behind it. The
// window, the dialogue, the reply reader and the message text are real.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mail/MailSettings.h"
#include "mail/MailWindowFixture.h"

namespace velmora::mail::test {
namespace {

using forms::MousePointer;
using net::SocketState;

// The first three are the expected entries of messageBoxes, one per box shown. The last two are
// status captions that a failed dialogue leaves in Label7.
const std::string kFailedBox = "Velmora|Fehler beim Versenden aufgetreten";
const std::string kSentBox = "Velmora|Email erfolgreich verschickt";
const std::string kBusyBox = "Velmora|Letzte EMail wird noch gesendet !";
const std::string kTimeOut = "SMTP Error! Time out";
const std::string kWrongReply = "SMTP Error! Falscher Rückgabewert";

// --- defaults ---

void expectDefaults(mailfenster& w) {
  EXPECT_EQ(w.Text1.Text(), kDefaultServer);
  EXPECT_EQ(w.Text2.Text(), "Dein Name");
  EXPECT_EQ(w.Text3.Text(), kPlaceholderSender);
  EXPECT_EQ(w.Text4.Text(), "Orvanek");
  EXPECT_EQ(w.Text5.Text(), kAuthorAddress);
  EXPECT_EQ(w.Text6.Text(), "");
  EXPECT_EQ(w.Text7.Text(), "");
  EXPECT_EQ(w.Text8.Text(), "20");
  EXPECT_EQ(w.TimeoutSeconds, 20);
  EXPECT_EQ(w.Label7.Caption(), "Status");
  EXPECT_EQ(w.ProgressBar1.Min(), 0);
  EXPECT_EQ(w.ProgressBar1.Max(), 100);
  EXPECT_EQ(w.ProgressBar1.Value(), 0);
  // The server name is selected, so typing replaces it.
  EXPECT_EQ(w.Text1.SelStart(), 0);
  EXPECT_EQ(w.Text1.SelLength(), w.Text1.length());
  // A non-empty server text rules out the selection check above passing trivially with both values
  // at zero.
  EXPECT_GT(w.Text1.SelLength(), 0);
  EXPECT_FALSE(w.smtp.Sending());
  EXPECT_FALSE(w.Timer1.running());
  EXPECT_EQ(w.MousePointer(), MousePointer::Default);
}

// Every field and the status are changed before the close. mail.exists() turning false shows the
// close destroyed the window, so the second open() builds a new one from the defaults.
TEST_F(MailWindowTest, LoadsWithItsDefaultsAndCloseAndReopenBringsThemBack) {
  mailfenster& first = open();
  EXPECT_EQ(first.Caption(), "Velmora Mailplugin");
  expectDefaults(first);

  first.Text1.userEdited("smtp.elsewhere.example");
  first.Text2.userEdited("Jemand");
  first.Text3.userEdited("jemand@example.org");
  first.Text4.userEdited("Anderer");
  first.Text5.userEdited("anderer@example.org");
  first.Text6.userEdited("Betreff");
  first.Text7.userEdited("Text");
  first.Text8.userEdited("7");
  first.Label7.setCaption("SMTP Error! Time out");
  first.closeBoxClicked();
  EXPECT_FALSE(mail.exists());

  expectDefaults(open());
}

TEST_F(MailWindowTest, EachCaptionStripLiesUnderItsBoxAndTheFocusOrderIsTheDesigns) {
  mailfenster& w = open();
  const std::vector<forms::Control*>& stack = w.controls();
  auto position = [&](const forms::Control& c) { return std::find(stack.begin(), stack.end(), &c) - stack.begin(); };
  const std::pair<forms::Label*, forms::TextBox*> strips[] = {
      {&w.Label1, &w.Text1}, {&w.Label2, &w.Text2}, {&w.Label3, &w.Text3},
      {&w.Label4, &w.Text4}, {&w.Label5, &w.Text5}, {&w.Label6, &w.Text6},
  };
  for (auto [label, text] : strips) {
    SCOPED_TRACE(label->name());
    EXPECT_EQ(label->container(), text->container());
    // An earlier place in controls() is read as lower in the stacking, so each label lies under
    // the box that overlaps it.
    EXPECT_LT(position(*label), position(*text));
    // The box covers the right-hand part of the strip; the caption shows on the left.
    EXPECT_EQ(label->Top(), text->Top());
    EXPECT_LT(label->Left(), text->Left());
    // The label's right edge reaches at least to the box's left edge, so the two touch or overlap
    // and no gap shows between them.
    EXPECT_GE(label->Left() + label->Width(), text->Left());
  }
  std::vector<forms::Control*> focusable;
  // Controls with a negative TabIndex take no focus and stay out of the order.
  for (forms::Control* c : stack)
    if (c->TabIndex() >= 0) focusable.push_back(c);
  std::sort(focusable.begin(), focusable.end(), [](auto* a, auto* b) { return a->TabIndex() < b->TabIndex(); });
  std::vector<std::string> order;
  for (auto* c : focusable) order.push_back(c->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8",
                                             "Command1"}));
}

// --- the time-out box ---

TEST_F(MailWindowTest, TheTimeOutBoxSetsTheTimeOutAsValReadsIt) {
  mailfenster& w = open();
  struct Case {
    const char* text;
    int seconds;
  };
  const Case cases[] = {
      {"", 0},        {"abc", 0},   {"20s", 20},  {"2.5", 2},       {"3.5", 4},       {"-5", -5},
      {"&H10", 16},   {"1 2", 12},  {" 3\t0 ", 30}, {"4e1", 40},    {"32767", 32767}, {"-32768", -32768},
      {"-0.5", 0},    {"1.5", 2},
  };
  for (const auto& c : cases) {
    w.Text8.userEdited("9");  // a known value in between, so each case is a change
    w.Text8.userEdited(c.text);
    EXPECT_EQ(w.TimeoutSeconds, c.seconds) << '"' << c.text << '"';
  }
  // The bar's range stays as it was set at load.
  EXPECT_EQ(w.ProgressBar1.Max(), 100);
}

// These texts fall outside -32768..32767; "32767.5" rounds up to 32768. Each of them leaves the
// previous value 11 in place rather than clamping it.
TEST_F(MailWindowTest, ATimeOutBeyondSixteenBitsLeavesTheOldOne) {
  mailfenster& w = open();
  for (const char* text : {"32768", "-32769", "1e10", "32767.5"}) {
    w.Text8.userEdited("11");
    w.Text8.userEdited(text);
    EXPECT_EQ(w.TimeoutSeconds, 11) << text;
  }
}

// --- the dialogue ---

struct DialogueCase {
  const char* name;
  std::vector<Exchange> script;
  const char* server;  // the text typed into the server box
  std::string status;
  bool sent;
  std::string connect;   // the connection made, "" for none
  // Counts every text written to the socket. The whole message after "data" counts as one.
  std::size_t commands;  // texts the client sent
};

// Copies the standard script and swaps one step. at() throws if step is past the end, which fails
// the table's construction.
std::vector<Exchange> standardWith(std::size_t step, Exchange replacement) {
  auto s = standardDialogue();
  s.at(step) = std::move(replacement);
  return s;
}

// The step numbers passed to standardWith, as the command counts show, are 0 greeting, 1 EHLO, 2
// mail from, 3 rcpt to, 4 data, 5 message and 6 quit. A failure at step k leaves k commands sent,
// so RecipientRefused at step 3 has sent EHLO, mail from and rcpt to. The optional third value
// delays the reply: 15000 ms fits within the 20-second default, whose wait fails at 20200 ms,
// while 20400 ms misses it.
const DialogueCase kDialogues[] = {
    {"Standard", standardDialogue(), "127.0.0.1:2525", "Nachricht verschickt !", true, "127.0.0.1:2525", 6},
    {"PlainHostUsesPort25", standardDialogue(), "mx.example.org", "Nachricht verschickt !", true, "mx.example.org:25", 6},
    {"GreetingSplitAfterTwoCharacters", standardWith(0, {"", {"22", "0 ready\r\n"}}), "h", "Nachricht verschickt !",
     true, "h:25", 6},
    {"ReplySplitInsideItsLineEnd", standardWith(3, {"rcpt to: ", {"250 ok\r", "\n"}}), "h", "Nachricht verschickt !",
     true, "h:25", 6},
    {"MultiLineReply", standardWith(1, {"EHLO ", {"250-mx.example.org\r\n250-SIZE 1000\r\n250 HELP\r\n"}}), "h",
     "Nachricht verschickt !", true, "h:25", 6},
    {"MultiLineReplyOverThreeArrivals", standardWith(1, {"EHLO ", {"250-mx\r\n", "250-SI", "ZE\r\n250 HELP\r\n"}}),
     "h", "Nachricht verschickt !", true, "h:25", 6},
    {"RecipientWillBeForwarded", standardWith(3, {"rcpt to: ", {"251 will forward\r\n"}}), "h",
     "Nachricht verschickt !", true, "h:25", 6},
    {"SlowServer", standardWith(4, {"data", {"354 go\r\n"}, 15000}), "h", "Nachricht verschickt !", true, "h:25", 6},
    {"GreetingAndHeloReplyInOneArrival",
     [] {
       auto s = standardDialogue();
       // Both replies come in the greeting's arrival, and the EHLO step gets none of its own, so
       // the reader must keep the second line for the next command.
       s[0].reply = {"220 ready\r\n250 mx\r\n"};
       s[1].reply = {};
       return s;
     }(),
     "h", "Nachricht verschickt !", true, "h:25", 6},
    {"RecipientRefused", standardWith(3, {"rcpt to: ", {"550 no such user\r\n"}}), "h", kWrongReply, false, "h:25", 3},
    {"WrongCodeAfterContinuationLines", standardWith(1, {"EHLO ", {"250-mx\r\n554 go away\r\n"}}), "h", kWrongReply,
     false, "h:25", 1},
    {"FourDigitCode", standardWith(0, {"", {"2200 hi\r\n"}}), "h", kWrongReply, false, "h:25", 0},
    {"GarbageGreeting", standardWith(0, {"", {"hello\r\n"}}), "h", kWrongReply, false, "h:25", 0},
    {"MessageRejected", standardWith(5, {"From: ", {"554 spam\r\n"}}), "h", kWrongReply, false, "h:25", 5},
    {"QuitAnsweredWrongly", standardWith(6, {"quit", {"250 what\r\n"}}), "h", kWrongReply, false, "h:25", 6},
    {"NoGreeting", standardWith(0, {"", {}}), "h", kTimeOut, false, "h:25", 0},
    // A reply still incomplete when the wait gives up is a wrong reply, not silence.
    {"ReplyNeverEndsItsLine", standardWith(0, {"", {"220 ready"}}), "h", kWrongReply, false, "h:25", 0},
    {"UnfinishedMultiLineReply", standardWith(2, {"mail from: ", {"250-a\r\n250-b\r\n"}}), "h", kWrongReply, false,
     "h:25", 2},
    {"ServerStopsAnswering", standardWith(4, {"data", {}}), "h", kTimeOut, false, "h:25", 4},
    {"ReplyLaterThanTheTimeOut", standardWith(1, {"EHLO ", {"250 mx\r\n"}, 20400}), "h", kTimeOut, false, "h:25", 1},
    // A server that knows no ESMTP gets the plain greeting and then the plain dialogue.
    {"EhloRefusedGetsHelo",
     [] {
       auto s = standardWith(1, {"EHLO velmora.invalid\r\n", {"500 unknown command\r\n"}});
       // After a permanent refusal of EHLO, a HELO step is inserted at index 2, which makes seven
       // commands instead of six.
       s.insert(s.begin() + 2, Exchange{"HELO velmora.invalid\r\n", {"250 mx\r\n"}});
       return s;
     }(),
     "h", "Nachricht verschickt !", true, "h:25", 7},
    {"HeloRefusedAfterEhlo",
     [] {
       auto s = standardWith(1, {"EHLO ", {"502 no\r\n"}});
       // The HELO fallback is refused too, so the send stops after EHLO and HELO, two commands.
       s.insert(s.begin() + 2, Exchange{"HELO ", {"554 go away\r\n"}});
       return s;
     }(),
     "h", kWrongReply, false, "h:25", 2},
    // Only a permanent refusal means "no ESMTP".
    {"EhloAnsweredWithATemporaryFailure", standardWith(1, {"EHLO ", {"421 busy\r\n"}}), "h", kWrongReply, false,
     "h:25", 1},
    {"EmptyServerText", standardDialogue(), "", "Kein Server angegeben", false, "", 0},
    {"UnusablePort", standardDialogue(), "h:99999", "Ungültiger Port (1 bis 65535)", false, "", 0},
    {"UnclosedBracket", standardDialogue(), "[::1:2525", "Ungültiger Server: ] fehlt", false, "", 0},
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class DialogueTest : public MailWindowTest, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(DialogueTest, EndsWithTheStatusResultAndCommandsOfTheCase) {
  const DialogueCase& c = GetParam();
  server.script = c.script;
  mailfenster& w = open();
  w.Text1.userEdited(c.server);
  w.Command1.userPushed();

  EXPECT_EQ(w.Label7.Caption(), c.status);
  // Exactly one box is shown per send, whichever way it ends.
  EXPECT_EQ(messageBoxes, std::vector<std::string>{c.sent ? kSentBox : kFailedBox});
  // Only a successful send is followed by one end call.
  EXPECT_EQ(endCalls, c.sent ? 1 : 0);
  EXPECT_EQ(socket().connects, c.connect.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.connect});
  EXPECT_EQ(socket().sends.size(), c.commands);
  EXPECT_EQ(server.faults, std::vector<std::string>{});
  // Clean-up on every path.
  EXPECT_EQ(socket().State(), SocketState::Closed);
  EXPECT_GE(socket().closes, 1);
  EXPECT_FALSE(w.smtp.Sending());
  EXPECT_EQ(w.MousePointer(), MousePointer::Default);
  EXPECT_FALSE(w.Timer1.running());
  EXPECT_EQ(w.ProgressBar1.Value(), 0);
  // The window stays open and keeps both the typed server text and a default field.
  if (!c.sent) {
    // The window stays as it was, ready for another try.
    EXPECT_TRUE(mail.exists());
    EXPECT_EQ(w.Text1.Text(), c.server);
    EXPECT_EQ(w.Text4.Text(), "Orvanek");
  }
}

// gtest takes each case's name as the test's name, so the names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogues, DialogueTest, ::testing::ValuesIn(kDialogues),
                         [](const auto& info) { return std::string(info.param.name); });

// A 550 to "mail from" must end the send as soon as it is read.
TEST_F(MailWindowTest, AWrongReplyFailsAtOnceWithoutWaitingForTheTimeOut) {
  server.script = standardWith(2, {"mail from: ", {"550 no\r\n"}});
  mailfenster& w = open();
  w.Command1.userPushed();
  EXPECT_EQ(w.Label7.Caption(), kWrongReply);
  // One tick of the wait is 200 ms of virtual time, so staying below 200 means no tick ran.
  EXPECT_LT(loop.nowMs(), 200);  // not a single tick of the wait passed
}

// A connect error or a hang-up at step k ends the wait at once, with k commands sent. A complete
// reply that came before the close is judged on its code first: a 421 is a wrong reply, and a 221
// to quit is a success.
TEST_F(MailWindowTest, AFailedOrClosedConnectionEndsTheWaitAtOnceAndSaysWhatHappened) {
  using net::SocketError;
  const std::string kClosed = "SMTP Error! Verbindung getrennt";
  struct Case {
    const char* name;
    std::size_t step;  // of the standard dialogue
    Exchange instead;
    std::string status;
    std::size_t commands;
  };
  const Case cases[] = {
      {"Refused", 0, Exchange{"", {}}.thenFail(SocketError::ConnectionRefused), "SMTP Error! Verbindung abgelehnt", 0},
      {"UnknownName", 0, Exchange{"", {}}.thenFail(SocketError::HostNotFound), "SMTP Error! Server nicht gefunden", 0},
      {"Unreachable", 0, Exchange{"", {}}.thenFail(SocketError::HostUnreachable), "SMTP Error! Server nicht erreichbar", 0},
      {"ClosedBeforeTheGreeting", 0, Exchange{"", {}}.thenHangUp(), kClosed, 0},
      {"ClosedAfterHelo", 1, Exchange{"EHLO ", {}}.thenHangUp(), kClosed, 1},
      {"ClosedAfterTheSender", 2, Exchange{"mail from: ", {}}.thenHangUp(), kClosed, 2},
      {"ClosedAfterTheRecipient", 3, Exchange{"rcpt to: ", {}}.thenHangUp(), kClosed, 3},
      {"ClosedAfterData", 4, Exchange{"data", {}}.thenHangUp(), kClosed, 4},
      {"ResetDuringTheMessage", 5, Exchange{"From: ", {}}.thenFail(SocketError::ConnectionReset), kClosed, 5},
      {"ClosedAfterQuit", 6, Exchange{"quit", {}}.thenHangUp(), kClosed, 6},
      {"ClosedHalfWayThroughAReply", 1, Exchange{"EHLO ", {"25"}}.thenHangUp(), kClosed, 1},
      // What came before the close is judged first.
      {"ClosingReply", 2, Exchange{"mail from: ", {"421 closing\r\n"}}.thenHangUp(), kWrongReply, 2},
      {"QuitAnsweredThenClosed", 6, Exchange{"quit", {"221 bye\r\n"}}.thenHangUp(), "Nachricht verschickt !", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messageBoxes.clear();
    // A fresh server per case, so no script position or recorded fault carries over.
    server = ScriptedServer{};
    server.script = standardWith(c.step, c.instead);
    mailfenster& w = open();
    // As in the later arrivals test, a do-nothing exit handler keeps the application open after
    // the one successful case, so the loop can go on.
    app.setExitHandler([] {});
    const std::int64_t start = loop.nowMs();
    w.Command1.userPushed();
    EXPECT_EQ(w.Label7.Caption(), c.status);
    // Ended by the event, not by the time-out: not a single tick of a wait passed.
    EXPECT_LT(loop.nowMs() - start, 200);
    EXPECT_EQ(socket().sends.size(), c.commands);
    EXPECT_EQ(socket().State(), SocketState::Closed);
    EXPECT_FALSE(w.smtp.Sending());
    EXPECT_EQ(messageBoxes.size(), 1u);
    // Closing the window lets the next open() build a fresh one.
    w.closeBoxClicked();
  }
}

// With a time-out of 1 the limit is five ticks. The wrapper delivers the complete greeting when
// the count stands at 5, inside the tick that passes the limit. The expected result is a wrong
// reply with no command sent, not a time-out.
TEST_F(MailWindowTest, DataThatArrivesInThePassThatCrossesTheLimitIsAWrongReply) {
  server.script = standardWith(0, {"", {}});
  mailfenster& w = open();
  w.Text8.userEdited("1");
  auto tick = w.Timer1.onTimer;
  // The greeting arrives inside the tick that passes the limit of five.
  w.Timer1.onTimer = [&] {
    if (w.smtp.WaitTicks() == 5) socket().deliver("220 ready\r\n");
    tick();
  };
  w.Command1.userPushed();
  EXPECT_EQ(w.Label7.Caption(), kWrongReply);
  EXPECT_EQ(socket().sends.size(), 0u);
}

TEST_F(MailWindowTest, AServerThatSendsWithoutEndIsAWrongReplyAndTheReaderStaysBounded) {
  struct Case {
    const char* name;
    std::string chunk;
  };
  // The cases are a 700-byte line without an end, continuation lines of 306 bytes each that never
  // finish the reply, and a single 1202-byte line.
  const Case cases[] = {
      {"NeverEndingLine", std::string(700, 'x')},
      {"EndlessContinuationLines", "220-" + std::string(300, 'y') + "\r\n"},
      {"LineTooLong", std::string(1200, 'z') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messageBoxes.clear();
    server = ScriptedServer{};
    // Far more than any bound, a block every millisecond.
    server.script = standardWith(0, {"", std::vector<std::string>(200, c.chunk)});
    mailfenster& w = open();
    std::size_t largest = 0;
    std::size_t arrivals = 0;
    auto arrival = w.Winsock1->onDataArrival;
    // The wrapper runs the real handler first, then counts the arrival and records how much the
    // reader still holds.
    w.Winsock1->onDataArrival = [&](std::int32_t n) {
      arrival(n);
      ++arrivals;
      largest = std::max(largest, w.smtp.ReplyText().pending().size());
    };
    w.Command1.userPushed();
    EXPECT_EQ(w.Label7.Caption(), kWrongReply);
    EXPECT_LE(largest, ReplyReader::kMaxBuffered);
    // The wait ended with the block that passed the bound, long before the server was done.
    EXPECT_LE((arrivals - 1) * c.chunk.size(), ReplyReader::kMaxReplyLength);
    w.closeBoxClicked();
  }
}

// The body has lines that start with a dot, a line that reads "quit" and a bare "\n". The name and
// subject hold non-ASCII letters.
TEST_F(MailWindowTest, SendsTheCommandsOneAtATimeAndTheMessageIntact) {
  mailfenster& w = open();
  w.Text1.userEdited("127.0.0.1:2525");
  w.Text2.userEdited("Jörg");
  w.Text3.userEdited("joerg@example.org");
  w.Text5.userEdited("orvanek@example.net");
  w.Text6.userEdited("Grüße");
  w.Text7.userEdited("Zeile 1\r\n.\r\nquit\r\n.Punkt\nÄÖÜ");
  std::vector<MousePointer> pointers;
  // Called by the scripted server on each command, so the pointer is sampled once per command
  // while the send is under way.
  server.onCommand = [&](const std::string&) { pointers.push_back(w.MousePointer()); };
  w.Command1.userPushed();

  ASSERT_EQ(socket().sends.size(), 6u);
  EXPECT_EQ(socket().sends[0], "EHLO velmora.invalid\r\n");
  EXPECT_EQ(socket().sends[1], "mail from: joerg@example.org\r\n");
  EXPECT_EQ(socket().sends[2], "rcpt to: orvanek@example.net\r\n");
  EXPECT_EQ(socket().sends[3], "data\r\n");
  const std::string& message = socket().sends[4];
  // rfind from position 0 checks for a prefix; the date after it changes from run to run and is
  // not compared.
  EXPECT_EQ(message.rfind("From: =?UTF-8?B?SsO2cmc=?= <joerg@example.org>\r\nDate: ", 0), 0u) << message;
  // The Message-ID value differs per message, so only the text up to its opening bracket is
  // matched.
  const std::string middle = std::string("X-Mailer: ") + kMailer +
                             "\r\nTo: Orvanek <orvanek@example.net>\r\nSubject: =?UTF-8?B?R3LDvMOfZQ==?=\r\nMessage-ID: <";
  EXPECT_NE(message.find(middle), std::string::npos) << message;
  const std::string tail = "Content-Transfer-Encoding: 8bit\r\n\r\n"
                           "Zeile 1\r\n..\r\nquit\r\n..Punkt\r\nÄÖÜ\r\n\r\n.\r\n";
  // ASSERT here keeps substr from throwing on a message shorter than the tail.
  ASSERT_GE(message.size(), tail.size());
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
  EXPECT_EQ(socket().sends[5], "quit\r\n");
  EXPECT_EQ(server.faults, std::vector<std::string>{});
  // The hourglass showed at each of the six commands.
  EXPECT_EQ(pointers, std::vector<MousePointer>(6, MousePointer::Hourglass));
  // Each step's text was drawn at once, in order.
  EXPECT_EQ(toolkit.repaints, (std::vector<std::string>{"Label7: Verbinde...", "Label7: Verbunden",
                                                        "Label7: Nachricht Senden", "Label7: Trennen",
                                                        "Label7: Nachricht verschickt !"}));
  EXPECT_EQ(messageBoxes, std::vector<std::string>{kSentBox});
  EXPECT_EQ(endCalls, 1);
}

// A CR, an LF or both in any of the six one-line fields stops the send before a connection is
// made. The body field Text7 is not among them.
TEST_F(MailWindowTest, ALineBreakInAOneLineFieldIsRefusedBeforeAnythingIsSent) {
  struct Case {
    forms::TextBox mailfenster::*box;
    const char* value;
    const char* field;
  };
  const Case cases[] = {
      {&mailfenster::Text1, "h\r\n", "SMTP-Server"},
      {&mailfenster::Text2, "Name\r\nBcc: x@example.org", "Absender-Name"},
      {&mailfenster::Text3, "a@example.org\r\nrcpt to: b@example.org", "Absender-Email"},
      {&mailfenster::Text4, "O\nX", "Empfänger-Name"},
      {&mailfenster::Text5, "o@example.net\rdata", "Empfänger-Email"},
      {&mailfenster::Text6, "Hallo\r\n\r\nInjected body", "Thema"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    messageBoxes.clear();
    mailfenster& w = open();
    (w.*c.box).userEdited(c.value);
    w.Command1.userPushed();
    EXPECT_EQ(w.Label7.Caption(), std::string("Zeilenumbruch im Feld ") + c.field + " nicht erlaubt");
    EXPECT_EQ(socket().connects, std::vector<std::string>{});
    EXPECT_EQ(socket().sends, std::vector<std::string>{});
    EXPECT_EQ(messageBoxes, std::vector<std::string>{kFailedBox});
    // The refused text stays in its box unchanged, so the user can correct it.
    EXPECT_EQ((w.*c.box).Text(), c.value);
    EXPECT_FALSE(w.smtp.Sending());
    EXPECT_EQ(w.MousePointer(), MousePointer::Default);
    w.closeBoxClicked();
  }
}

// The socket is left connecting, since it does not accept automatically. The click must refuse to
// start, close that socket, make no second connect and leave the status untouched.
TEST_F(MailWindowTest, ASocketThatIsNotClosedFailsTheSendAndIsClosed) {
  mailfenster& w = open();
  socket().setRemoteHost("elsewhere");
  socket().setRemotePort(25);
  socket().acceptAutomatically = false;
  socket().Connect();
  w.Command1.userPushed();
  EXPECT_EQ(w.Label7.Caption(), "Status");
  EXPECT_EQ(socket().connects.size(), 1u);
  EXPECT_EQ(socket().State(), SocketState::Closed);
  EXPECT_EQ(messageBoxes, std::vector<std::string>{kFailedBox});
}

TEST_F(MailWindowTest, AFailedSendLeavesTheWindowReadyForTheNextOne) {
  // The first server answers the greeting with 421, so the first send fails with data left unread.
  server.script = standardWith(0, {"", {"421 busy\r\n"}});
  mailfenster& w = open();
  w.Text6.userEdited("Betreff");
  w.Command1.userPushed();
  EXPECT_EQ(w.Label7.Caption(), kWrongReply);

  // Unread data of the first connection does not leak into the second.
  ScriptedServer second;
  second.script = standardDialogue();
  // The second server is attached to the same socket, so the second send reuses it.
  second.attach(socket());
  w.Command1.userPushed();
  EXPECT_EQ(w.Label7.Caption(), "Nachricht verschickt !");
  EXPECT_EQ(socket().connects.size(), 2u);
  EXPECT_EQ(messageBoxes, (std::vector<std::string>{kFailedBox, kSentBox}));
  EXPECT_EQ(second.faults, std::vector<std::string>{});
}

// --- the time-out ---

struct TimeOutCase {
  const char* timeout;
  std::vector<float> barPerTick;
  std::int64_t failsAtMs;
};

// A time-out of 1 gives a limit of five 200-ms ticks. The bar reads 0 to 5 over six ticks, and the
// sixth, at 1200 ms, passes the limit. A limit of 0 fails on the first tick at 200 ms, and a
// negative one fails before any tick.
TEST_F(MailWindowTest, TheWaitFailsOnTheTickThatPassesTheLimitAndTheBarCountsTheTicks) {
  const TimeOutCase cases[] = {
      {"1", {0, 1, 2, 3, 4, 5}, 1200},
      {"0", {0}, 200},
      {"-5", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeout);
    server.script = standardWith(0, {"", {}});
    messageBoxes.clear();
    mailfenster& w = open();
    w.Text8.userEdited(c.timeout);
    std::vector<float> bar;
    auto tick = w.Timer1.onTimer;
    w.Timer1.onTimer = [&] {
      tick();
      bar.push_back(w.ProgressBar1.Value());
    };
    const std::int64_t start = loop.nowMs();
    w.Command1.userPushed();
    EXPECT_EQ(bar, c.barPerTick);
    EXPECT_EQ(loop.nowMs() - start, c.failsAtMs);
    EXPECT_EQ(w.Label7.Caption(), kTimeOut);
    EXPECT_EQ(w.ProgressBar1.Value(), 0);
    EXPECT_FALSE(w.Timer1.running());
    EXPECT_EQ(messageBoxes, std::vector<std::string>{kFailedBox});
    w.closeBoxClicked();
  }
}

TEST_F(MailWindowTest, ChangingTheTimeOutDuringAWaitAppliesAtOnce) {
  struct Case {
    const char* before;
    int changeAtMs;
    const char* after;
    std::int64_t failsAtMs;
  };
  // Lowered to 1 at 2900 ms, fourteen ticks are already counted against a new limit of five, so it
  // fails at the change without waiting for the next tick. Raised to 3 at 900 ms, the limit
  // becomes fifteen ticks, so the sixteenth, at 3200 ms, fails.
  const Case cases[] = {
      {"20", 500, "1", 1200},   // lowered: the wait is already past most of its new limit
      {"20", 2900, "1", 2900},  // lowered below the ticks counted: fails right after the change
      {"1", 900, "3", 3200},    // raised before it ran out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    server.script = standardWith(0, {"", {}});
    mailfenster& w = open();
    w.Text8.userEdited(c.before);
    const std::int64_t start = loop.nowMs();
    // at() runs the change at that virtual time while the wait is in progress.
    at(c.changeAtMs, [&w, &c] { w.Text8.userEdited(c.after); });
    w.Command1.userPushed();
    EXPECT_EQ(loop.nowMs() - start, c.failsAtMs);
    EXPECT_EQ(w.Label7.Caption(), kTimeOut);
    w.closeBoxClicked();
  }
}

// 7000 seconds times five ticks is 35000, above 32767. The send fails before any dialogue, and its
// status stays "Verbinde...", yet the timer, bar, pointer and socket are all reset.
TEST_F(MailWindowTest, ATimeOutWhoseFiveFoldLeavesSixteenBitsFailsTheSendThroughItsCleanUp) {
  mailfenster& w = open();
  w.Text8.userEdited("7000");
  ASSERT_EQ(w.TimeoutSeconds, 7000);
  w.Command1.userPushed();
  EXPECT_EQ(w.Label7.Caption(), "Verbinde...");
  EXPECT_EQ(messageBoxes, std::vector<std::string>{kFailedBox});
  EXPECT_FALSE(w.Timer1.running());
  EXPECT_EQ(w.ProgressBar1.Value(), 0);
  EXPECT_FALSE(w.smtp.Sending());
  EXPECT_EQ(socket().State(), SocketState::Closed);
}

// --- events during a send ---

TEST_F(MailWindowTest, ASecondClickDuringASendShowsTheBusyMessageAndEndsTheApplication) {
  // The reply to "mail from" comes 5000 ms late, so the second click at 1000 ms falls during that
  // wait, with EHLO and mail from already sent.
  server.script = standardWith(2, {"mail from: ", {"250 ok\r\n"}, 5000});
  mailfenster& w = open();
  at(1000, [&w] { w.Command1.userPushed(); });
  w.Command1.userPushed();
  EXPECT_EQ(messageBoxes, std::vector<std::string>{kBusyBox});
  EXPECT_EQ(endCalls, 1);
  // The first send was abandoned with the application: it sent nothing more and closed.
  EXPECT_EQ(socket().sends.size(), 2u);
  EXPECT_EQ(socket().State(), SocketState::Closed);
}

TEST_F(MailWindowTest, ClosingTheWindowDuringASendEndsTheSendCleanlyAndTheNextOpeningStartsAfresh) {
  server.script = standardWith(3, {"rcpt to: ", {"250 ok\r\n"}, 5000});
  mailfenster& w = open();
  w.Text6.userEdited("Betreff");
  // Each value starts opposite to what is expected, so a callback that never runs fails the test.
  bool sendingAtClose = true;
  int closesAtDestruction = -1;
  SocketState stateAtDestruction = SocketState::Error;
  std::size_t sendsAtDestruction = 0;
  ObservedSocket& s = socket();
  // The socket's callbacks record whether the send was still marked as running when it closed, and
  // the socket's state when the window destroyed it.
  s.onClosed = [&] { sendingAtClose = w.smtp.Sending(); };
  s.onDestroyed = [&] {
    closesAtDestruction = s.closes;
    stateAtDestruction = s.State();
    sendsAtDestruction = s.sends.size();
  };
  // The close comes at 1000 ms, while the delayed reply to "rcpt to" is awaited after three
  // commands.
  at(1000, [&w] { w.closeBoxClicked(); });
  w.Command1.userPushed();

  EXPECT_FALSE(mail.exists());
  EXPECT_FALSE(sendingAtClose);
  EXPECT_EQ(closesAtDestruction, 1);  // closed by the send's clean-up, before the window went
  EXPECT_EQ(stateAtDestruction, SocketState::Closed);
  // A send ended by the close shows no box and does not end the application.
  EXPECT_EQ(messageBoxes, std::vector<std::string>{});
  EXPECT_EQ(endCalls, 0);
  EXPECT_EQ(sendsAtDestruction, 3u);

  server = ScriptedServer{};
  server.script = standardDialogue();
  mailfenster& again = open();
  expectDefaults(again);
  again.Command1.userPushed();
  EXPECT_EQ(again.Label7.Caption(), "Nachricht verschickt !");
  EXPECT_EQ(messageBoxes, std::vector<std::string>{kSentBox});
}

// A second answer to quit comes after the socket closed. The extra second of virtual time lets it
// arrive, and the reader must not keep it, nor may it change the status.
TEST_F(MailWindowTest, ArrivalsAfterTheSendEndedAreDropped) {
  // The server answers quit twice; the second answer arrives after the socket was closed.
  server.script = standardWith(6, {"quit", {"221 bye\r\n", "221 again\r\n"}});
  mailfenster& w = open();
  app.setExitHandler([] {});  // stay open to see what comes later
  w.Command1.userPushed();
  loop.advance(1000);
  EXPECT_TRUE(w.smtp.ReplyText().empty());
  EXPECT_EQ(w.Label7.Caption(), "Nachricht verschickt !");
}

}  // namespace
}  // namespace velmora::mail::test
