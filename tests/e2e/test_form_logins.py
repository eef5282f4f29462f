"""A login kept and filled in by the real program: the user opens a login page over HTTPS (its
certificate, which the program does not trust, is allowed when asked), types a user name and a
password and sends the form; once the next page has come the program asks whether to keep the
password, and "Speichern" puts it into the keyring. The program is started again in the same
profile: the same page's form is filled in by itself, as the page's own script reads it (the page
tells its server). The password never shows in the program's log, debug lines included.

Real: the program, GTK, WebKitGTK, the X server, an HTTPS server on 127.0.0.1 with a certificate
made as the test runs, gnome-keyring-daemon on a session bus of the test's own
(support/keyring/private_keyring.py), read by the test through libsecret."""

import http.server
import os
import ssl
import threading
import urllib.parse

import gi

gi.require_version("Secret", "1")
from gi.repository import Secret  # noqa: E402

import driver  # noqa: E402
from test_mail import make_certificates  # noqa: E402
from test_mail_provider import Keyring  # noqa: E402
from test_page_questions import answer, question  # noqa: E402

# The view's top-left corner lies at 0, 990 twips; the user field fills the page's top.
USER_FIELD = (40 * 15, 990 + 40 * 15)
USER = "anna"
PASSWORD = "Geheim-Pw-17"
# Once the password field has been filled in by the browser (it matches :-webkit-autofill), the page
# tells its server what both fields hold, as its own script reads them, and goes to a page of its
# own: the main window's caption follows loaded pages only. The fields may be filled in before the
# page's script has run, or after it.
LOGIN = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>Anmeldung</title>"
         "<style>#user { position: fixed; left: 0; top: 0; width: 100%; height: 60%; }</style></head><body>"
         "<form action='/welcome' method='post'><input id='user' name='user'>"
         "<input id='pw' type='password' name='pw'><button>Anmelden</button></form><script>"
         "const tell = () => { if (pw.matches(':-webkit-autofill') && user.value && pw.value)"
         " location.replace('/filled?' + encodeURIComponent(user.value + '|' + pw.value)); };"
         "for (const f of [user, pw]) for (const e of ['input', 'change']) f.addEventListener(e, tell);"
         "addEventListener('load', tell);"
         "</script></body></html>")
WELCOME = "<!DOCTYPE html><html><head><title>Willkommen</title></head><body>Angemeldet</body></html>"
FILLED = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Ausgefüllt</title></head><body>ok</body></html>"
SCHEMA = Secret.Schema.new("org.velmora.Velmora.FormPassword", Secret.SchemaFlags.NONE,
                           {"origin": Secret.SchemaAttributeType.STRING})


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_page(self, html):
        body = html.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path == "/filled":
            self.server.filled.append(urllib.parse.unquote(query))
            self.send_page(FILLED)
        else:
            self.send_page(LOGIN)

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_page(WELCOME)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, certs):
        super().__init__(("127.0.0.1", 0), Handler)
        self.filled = []
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.load_cert_chain(os.path.join(certs, "server.pem"), os.path.join(certs, "server.key"))

    def finish_request(self, request, client_address):
        try:
            request = self.tls.wrap_socket(request, server_side=True)
        except OSError:
            return
        super().finish_request(request, client_address)


def kept_passwords(origin):
    items = Secret.password_search_sync(SCHEMA, {"origin": origin}, Secret.SearchFlags.ALL |
                                        Secret.SearchFlags.UNLOCK | Secret.SearchFlags.LOAD_SECRETS, None)
    return [item.get_secret().get_text() for item in items]


def open_login_page(browser, address, *captions):
    """Opens the address and allows the server's certificate whenever the program asks (a second run
    was seen to ask twice), until the caption is one of those given."""
    main = browser.wait_window("Velmora")
    driver.enter_address(main, address)

    def arrived():
        box = next((w for w in browser.windows("Velmora") if w.wid != main.wid), None)
        if box:
            answer(question(browser, main, "certificate"), "alt+j")
            return False
        return main.name() in captions

    driver.wait_for("the login page", arrived)
    return main


def test(binary):
    certs = make_certificates()
    keyring = Keyring()
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = keyring.address
    server = Server(certs)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    origin = f"https://127.0.0.1:{server.server_address[1]}"
    home = driver.Home()
    env = {"DBUS_SESSION_BUS_ADDRESS": keyring.address, "G_MESSAGES_DEBUG": "all"}
    logs = []
    try:
        browser = driver.Browser(binary, extra_env=env, home=home, log_stdout=True)
        try:
            main = open_login_page(browser, origin + "/login", "Velmora  -  Anmeldung")
            main.click(*USER_FIELD)
            driver.type_text(USER)
            driver.key("Tab")
            driver.type_text(PASSWORD)
            driver.key("Return")
            driver.wait_for("the page after the login", driver.caption_is(main, "Velmora  -  Willkommen"))
            answer(question(browser, main, "keep the password"), "alt+s")
            driver.wait_for("the password in the keyring", lambda: kept_passwords(origin) == [PASSWORD])
        finally:
            logs.append(browser.log())
            browser.close()
        home.wait_unused()

        browser = driver.Browser(binary, extra_env=env, home=home, log_stdout=True)
        try:
            open_login_page(browser, origin + "/login", "Velmora  -  Ausgefüllt")
            if server.filled != [f"{USER}|{PASSWORD}"]:
                raise driver.Failure(f"the page saw {server.filled} in its fields")
        finally:
            logs.append(browser.log())
            browser.close()
        if any(PASSWORD in log for log in logs):
            raise driver.Failure("the password shows in the program's log")
        if not any("logins: a login sent from " + origin in log for log in logs):
            raise driver.Failure("the program's debug lines are missing from its log")
    finally:
        home.cleanup()
        server.shutdown()
        keyring.close()


if __name__ == "__main__":
    driver.run(test)
