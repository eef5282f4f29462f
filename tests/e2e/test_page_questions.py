"""The questions a page puts to the user, in the real program, each a message box titled "Velmora"
whose default answer is "Nein". A certificate that is not trusted: "Nein" ends on the design's
failure page and the server sees no request; "Ja" loads the page, a second load asks nothing, and
a new run asks again. A form's answer reloaded: "Nein" sends nothing, "Ja" sends it again. A site
that asks to show notifications on a click: "Ja" lets it, and its notification reaches the desktop's
notification server; "Nein" refuses it, and a second request of that site asks nothing.

Real: the program, GTK, WebKitGTK, the X server, HTTPS and HTTP servers on 127.0.0.1 with
certificates made as the test runs, a session bus of the test's own (dbus-run-session). Only the
desktop's notification server is a small stand-in on that bus, which records what it is given. With VELMORA_SHOTS set to a folder, each box is photographed there."""

import contextlib
import http.server
import os
import ssl
import subprocess
import tempfile
import threading

import driver

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
FAILURE_CAPTION = "Velmora  -  Keine Seite zum Anzeigen"

PAGES = {
    "/": "<html><head><title>Geschuetzt</title></head><body>geschuetzt</body></html>",
    "/form": "<html><head><title>Formular</title></head><body><form method='post' action='/ordered'>"
             "<input name='menge' value='2'></form><script>addEventListener('load', () =>"
             " document.forms[0].submit());</script></body></html>",
}
# A button over the whole page: a click anywhere in the view is the user's gesture the request needs.
# The page tells its server the answer it got (the caption follows only a page's load).
PAGES["/notify"] = (
    "<html><head><title>Nachrichten</title></head><body style='margin:0'>"
    "<button style='position:fixed;left:0;top:0;width:100%;height:100%' onclick=\"Notification.requestPermission()"
    ".then(p => { fetch('/told-' + p);"
    " if (p === 'granted') new Notification('Hallo von der Seite', {body: 'Frisch eingetroffen'}); })\">"
    "Benachrichtigen</button></body></html>")
ORDERED = "<html><head><title>Bestellt</title></head><body>bestellt</body></html>"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, html):
        body = html.encode("utf-8")
        self.send_response(200 if html else 404)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.server.count(("GET", self.path))
        self.answer(PAGES.get(self.path, ""))

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.server.count(("POST", self.path))
        self.answer(ORDERED if self.path == "/ordered" else "")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, tls=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.lock = threading.Lock()
        self.requests = {}
        self.tls = None
        if tls:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(*tls)

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread: done in accept(), one connection that
        # opens and says nothing (or the browser's second one, kept for later) would hold back every
        # connection after it.
        if self.tls:
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except OSError:
                return  # a refused certificate ends the handshake: no request reached the server
        super().finish_request(request, client_address)

    def count(self, request):
        with self.lock:
            self.requests[request] = self.requests.get(request, 0) + 1

    def seen(self, method, path):
        with self.lock:
            return self.requests.get((method, path), 0)


@contextlib.contextmanager
def serving(tls=None):
    server = Server(tls)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server
    finally:
        server.shutdown()


def photograph(name):
    folder = os.environ.get("VELMORA_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", "-depth", "8", os.path.join(folder, name + ".png")], check=False)


def question(browser, main, name):
    """Waits for the message box beside the main window, photographs it and gives it the focus."""
    box = driver.wait_box(browser, main, f"the question ({name})")
    photograph(name)
    return box


def answer(box, keys):
    driver.key(keys)
    driver.wait_for("the question to close", lambda: not box.visible())


def no_question(browser, main):
    if driver.boxes_beside(browser, main):
        raise driver.Failure("a question was asked where none was due")


def test_certificate(binary, certs):
    tls = (os.path.join(certs, "selfsigned.pem"), os.path.join(certs, "selfsigned.key"))
    with serving(tls) as server:
        address = f"https://127.0.0.1:{server.server_address[1]}/"
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            driver.enter_address(main, address)
            # "Nein" by its key: a Return given to the box here was seen to swallow the next Return
            # in the address box; the resent form's box below is answered with Return, the default.
            answer(question(browser, main, "certificate"), "alt+n")
            driver.wait_for("the failure page", driver.caption_is(main, FAILURE_CAPTION))
            if server.seen("GET", "/"):
                raise driver.Failure("the page was asked for although the answer was no")

            driver.xdotool("windowfocus", "--sync", main.wid, check=False)
            driver.enter_address(main, address)
            answer(question(browser, main, "certificate again"), "alt+j")
            driver.wait_for("the page", driver.caption_is(main, "Velmora  -  Geschuetzt"))
            driver.key("F5")
            driver.wait_for("the page loaded again", lambda: server.seen("GET", "/") == 2)
            driver.wait_for("the page", driver.caption_is(main, "Velmora  -  Geschuetzt"))
            no_question(browser, main)
        finally:
            browser.close()

        # A new run trusts nothing it was told before.
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            driver.enter_address(main, address)
            answer(question(browser, main, "certificate in a new run"), "alt+n")
            driver.wait_for("the failure page", driver.caption_is(main, FAILURE_CAPTION))
            if server.seen("GET", "/") != 2:
                raise driver.Failure("the new run reached the server without asking")
        finally:
            browser.close()


def test_resent_form(binary):
    with serving() as server:
        host = f"127.0.0.1:{server.server_address[1]}"
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            # The design enables refresh once a tick sees exactly one page loaded; the form sends
            # itself as it loads, which would make two at once, so a page comes first.
            driver.enter_address(main, f"{host}/")
            driver.wait_for("the first page", driver.caption_is(main, "Velmora  -  Geschuetzt"))
            driver.enter_address(main, f"{host}/form")
            driver.wait_for("the form's answer", driver.caption_is(main, "Velmora  -  Bestellt"))
            driver.key("F5")
            answer(question(browser, main, "resend"), "Return")
            if server.seen("POST", "/ordered") != 1:
                raise driver.Failure("the form was sent again although the answer was no")
            driver.xdotool("windowfocus", "--sync", main.wid, check=False)
            driver.key("F5")
            answer(question(browser, main, "resend again"), "alt+j")
            driver.wait_for("the form sent again", lambda: server.seen("POST", "/ordered") == 2)
            driver.wait_for("the form's answer", driver.caption_is(main, "Velmora  -  Bestellt"))
        finally:
            browser.close()


NOTIFICATIONS_XML = """<node><interface name="org.freedesktop.Notifications">
<method name="GetCapabilities"><arg type="as" direction="out"/></method>
<method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
<arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
<arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
<method name="CloseNotification"><arg type="u" direction="in"/></method>
<method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
<arg type="s" direction="out"/><arg type="s" direction="out"/></method>
</interface></node>"""


@contextlib.contextmanager
def notification_server():
    """A stand-in for the desktop's notification server on the test's session bus; yields the list
    of (summary, body) it was given."""
    from gi.repository import GLib
    shown, lock = [], threading.Lock()

    def answer(method, params):
        if method == "Notify":
            with lock:
                shown.append((params[3], params[4]))
                return GLib.Variant("(u)", (len(shown),))
        if method == "GetCapabilities":
            return GLib.Variant("(as)", (["body"],))
        if method == "GetServerInformation":
            return GLib.Variant("(ssss)", ("stand-in", "velmora-tests", "1", "1.2"))
        return None

    def given():
        with lock:
            return list(shown)
    with driver.bus_service("org.freedesktop.Notifications", "/org/freedesktop/Notifications", NOTIFICATIONS_XML,
                            answer):
        yield given


def click_page(main):
    main.point_at_middle()
    driver.xdotool("click", "1")


def test_notifications(binary):
    with notification_server() as shown, serving() as allowed, serving() as refused:
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            driver.enter_address(main, f"127.0.0.1:{allowed.server_address[1]}/notify")
            driver.wait_for("the page", driver.caption_is(main, "Velmora  -  Nachrichten"))
            click_page(main)
            answer(question(browser, main, "notifications"), "alt+j")
            driver.wait_for("the page told yes", lambda: allowed.seen("GET", "/told-granted") == 1)
            driver.wait_for("the notification on the desktop",
                            lambda: ("Hallo von der Seite", "Frisch eingetroffen") in shown())

            driver.xdotool("windowfocus", "--sync", main.wid, check=False)
            driver.enter_address(main, f"127.0.0.1:{refused.server_address[1]}/notify")
            driver.wait_for("the other site", driver.caption_is(main, "Velmora  -  Nachrichten"))
            click_page(main)
            answer(question(browser, main, "notifications refused"), "alt+n")
            driver.wait_for("the page told no", lambda: refused.seen("GET", "/told-denied") == 1)
            click_page(main)
            driver.wait_for("the second request refused", lambda: refused.seen("GET", "/told-denied") == 2)
            no_question(browser, main)
            if len(shown()) != 1:
                raise driver.Failure(f"notifications shown: {shown()}")
        finally:
            browser.close()


def test(binary):
    with tempfile.TemporaryDirectory() as certs:
        subprocess.run(["/usr/bin/python3", os.path.join(SUPPORT, "smtp", "make_certs.py"), certs], check=True)
        test_certificate(binary, certs)
    test_resent_form(binary)
    test_notifications(binary)


if __name__ == "__main__":
    driver.run(test)
