"""Sending mail from the real program the way a mail provider takes it: the server (Debian's
aiosmtpd on 127.0.0.1) demands STARTTLS and refuses the sender until the client has logged in. The
user types the server, the sender address, a subject and a text, presses the send button, types the
password into the login dialog that then asks for it and confirms; the message arrives over TLS
with that login, the success message box shows, and once it is confirmed the program ends. The
program trusts the test's certificate authority through SSL_CERT_FILE, and its keyring is one of the
test's own on a session bus of the test's own."""

import os
import shutil
import subprocess

import driver
from test_mail import BODY_BOX, LOGIN_CAPTION, SEND_BUTTON, SUBJECT_BOX, SUPPORT, SmtpServer, make_certificates, \
    open_mail_window

# The sender's address box, in Frame1 at 0,0.
SENDER_BOX = (960 + 1000, 1200 + 140)

USER = "jo@example.org"
PASSWORD = "Sehr geheim! 42"
SUBJECT = "Über TLS"


class Keyring:
    """A Secret Service on a session bus of the test's own (support/keyring/private_keyring.py)."""

    def __init__(self):
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(SUPPORT, "keyring", "private_keyring.py")],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        lines = [self.proc.stdout.readline().decode().strip() for _ in range(2)]
        if not lines[1].startswith("BUS "):
            raise driver.Failure(f"no keyring: {lines}")
        self.address = lines[1][4:]

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def test(binary):
    certs = make_certificates()
    server = SmtpServer(["--certs", certs, "--cert", "server", "--auth", f"{USER}:{PASSWORD}",
                         "--require-starttls", "--auth-required"])
    keyring = Keyring()
    browser = driver.Browser(binary, extra_env={"SSL_CERT_FILE": os.path.join(certs, "ca.pem"),
                                                "DBUS_SESSION_BUS_ADDRESS": keyring.address})
    try:
        mail = open_mail_window(browser, f"127.0.0.1:{server.port}")
        mail.click(*SENDER_BOX)
        driver.key("ctrl+a")
        driver.type_text(USER)
        mail.click(*SUBJECT_BOX)
        driver.type_text(SUBJECT)
        mail.click(*BODY_BOX)
        driver.type_text("Grüße")
        mail.click(*SEND_BUTTON)

        # The login dialog, with the sender's address as the user and the focus in the password box.
        login = browser.wait_window(LOGIN_CAPTION)
        login.point_at_middle()
        driver.type_text(PASSWORD)
        others = {win.wid for win in browser.windows()}
        driver.key("Return")

        box = driver.wait_for("the message box", lambda: next(
            (win for win in browser.windows("Velmora") if win.wid not in others), None))
        received = server.message()
        if received["login"] != USER or not received["encrypted"] or received["auth_attempts"] != 1:
            raise driver.Failure(f"the message did not come over TLS with the login: {received}")
        if PASSWORD in browser.log():
            raise driver.Failure("the password shows in the program's log")

        box.point_at_middle()
        driver.key("Return")
        browser.wait_clean_exit()
    finally:
        browser.close()
        server.close()
        keyring.close()
        shutil.rmtree(certs, ignore_errors=True)


if __name__ == "__main__":
    driver.run(test)
