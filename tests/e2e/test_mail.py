"""Sending mail from the real program: the mail button opens the mail window, the user types the
server, a subject and a text and presses the send button; the message arrives at Debian's aiosmtpd
on 127.0.0.1, the success message box shows, and once it is confirmed the program ends. The server
plays a mail exchanger on port 25 as Exim and Postfix do: it offers STARTTLS and, once encrypted,
AUTH, but takes the message without a login, so none is asked for and none is tried. The program
trusts the test's certificate authority through SSL_CERT_FILE."""

import base64
import json
import os
import select
import shutil
import subprocess
import tempfile

import driver

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
SERVER_SCRIPT = os.path.join(SUPPORT, "smtp", "aiosmtpd_server.py")
LOGIN_CAPTION = "Velmora Mailplugin - Anmeldung"

# Design places in twips on the client areas: the main window's mail button, and the mail window's
# server box (in Frame1 at 0,0), subject and body boxes and send button (in Frame3 at -30,1560).
MAIL_BUTTON = (4320 + 187, 120 + 187)
SERVER_BOX = (960 + 1000, 240 + 140)
SUBJECT_BOX = (-30 + 975 + 2000, 1560 + 240 + 140)
BODY_BOX = (-30 + 120 + 2000, 1560 + 600 + 600)
SEND_BUTTON = (-30 + 135 + 847, 1560 + 3240 + 142)

SUBJECT = "Grüße aus dem Test"
BODY_LINES = ["Erste Zeile", ".", "Letzte Zeile"]


class SmtpServer:
    def __init__(self, args=()):
        self.proc = subprocess.Popen(["/usr/bin/python3", SERVER_SCRIPT, *args], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
        self.port = int(self._line(driver.WATCHDOG_SECONDS).split()[1])

    def _line(self, timeout):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            raise driver.Failure("the SMTP server said nothing")
        return self.proc.stdout.readline().decode()

    def message(self):
        return json.loads(self._line(driver.WATCHDOG_SECONDS))

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def make_certificates():
    """A folder with a certificate authority and the servers' certificates (support/smtp/make_certs.py)."""
    certs = tempfile.mkdtemp(prefix="velmora-certs-")
    subprocess.run(["/usr/bin/python3", os.path.join(SUPPORT, "smtp", "make_certs.py"), certs], check=True)
    return certs


def open_mail_window(browser, server_text):
    """Opens the mail window from the main window's button and types the server; returns the window."""
    browser.wait_window("Velmora").click(*MAIL_BUTTON)
    mail = browser.wait_window("Velmora Mailplugin")
    mail.click(*SERVER_BOX)
    driver.key("ctrl+a")
    driver.type_text(server_text)
    return mail


def test(binary):
    certs = make_certificates()
    server = SmtpServer(["--certs", certs, "--cert", "server", "--auth", "jo@example.org:Geheim"])
    browser = driver.Browser(binary, extra_env={"SSL_CERT_FILE": os.path.join(certs, "ca.pem")})
    try:
        mail = open_mail_window(browser, f"127.0.0.1:{server.port}")
        mail.click(*SUBJECT_BOX)
        driver.type_text(SUBJECT)
        mail.click(*BODY_BOX)
        for i, line in enumerate(BODY_LINES):
            if i:
                driver.key("Return")
            driver.type_text(line)
        others = {w.wid for w in browser.windows()}
        mail.click(*SEND_BUTTON)

        # The success message box: a new window captioned with the application title.
        box = driver.wait_for("the message box", lambda: next(
            (w for w in browser.windows() if w.wid not in others and w.name() in ("Velmora", LOGIN_CAPTION)), None))
        if box.name() == LOGIN_CAPTION:
            raise driver.Failure("the program asks for a login that the server does not need")
        received = server.message()
        if not received["encrypted"] or received["auth_attempts"] != 0 or received["login"]:
            raise driver.Failure(f"the message did not come over TLS without a login: {received}")
        content = base64.b64decode(received["content"]).decode("utf-8")
        if received["rcpt_tos"] != ["orvanek@example.net"] or received["helo"] != "velmora.invalid":
            raise driver.Failure(f"unexpected envelope: {received}")
        # The subject travels as an encoded-word; a mail program reads back what was typed.
        parsed = {key: base64.b64decode(value).decode("utf-8") for key, value in received["parsed"].items()}
        expected_tail = "\r\n\r\n" + "\r\n".join(BODY_LINES) + "\r\n\r\n"
        if (parsed["subject"] != SUBJECT or parsed["charset"] != "utf-8" or not content.endswith(expected_tail)
                or not content.startswith("From: Dein Name <")):
            raise driver.Failure(f"the message arrived as {content!r}, read as {parsed!r}")
        if not browser.running():
            raise driver.Failure("the program ended before the message box was confirmed")

        box.point_at_middle()
        driver.key("Return")
        browser.wait_clean_exit()
    finally:
        browser.close()
        server.close()
        shutil.rmtree(certs, ignore_errors=True)


if __name__ == "__main__":
    driver.run(test)
