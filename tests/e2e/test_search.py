"""Typed words and host names in the real program: words reach the search site with their query, a
host name loads over HTTPS, and a host that speaks only HTTP loads over HTTP after a failed try.

Runs under tests/support/local_names.py (see CMakeLists.txt): the search site's name and the hosts
below are 127.0.0.1 there, nothing else can be reached, and the TLS library trusts only the run's
own certificate authority, whose certificate for those names the HTTPS server here shows.
"""

import http.server
import os
import ssl
import threading

import driver

SEARCH_SITE = "duckduckgo.com"
PAGES = {
    (SEARCH_SITE, "/?q=wetter%20berlin"): "Suche nach Wetter",
    ("www.example.org", "/"): "Sicher",
    ("plain.example.org", "/"): "Klartext",
}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        host = self.headers.get("Host", "").split(":")[0]
        self.server.seen.append((host, self.path))
        title = PAGES.get((host, self.path))
        body = f"<html><head><title>{title}</title></head><body>{title}</body></html>".encode()
        self.send_response(200 if title else 404)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(port, tls=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.seen = []
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*tls)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def test(binary):
    certs = os.environ["VELMORA_LOCAL_CERTS"]
    secure = serve(443, (os.path.join(certs, "named.pem"), os.path.join(certs, "named.key")))
    plain = serve(80)
    browser = driver.Browser(binary)
    try:
        main = browser.wait_window("Velmora")
        driver.enter_address(main, "wetter berlin")
        driver.wait_for("the search site's answer", driver.caption_is(main, "Velmora  -  Suche nach Wetter"))
        if (SEARCH_SITE, "/?q=wetter%20berlin") not in secure.seen:
            raise driver.Failure(f"the search site was not asked as expected: {secure.seen}")

        driver.enter_address(main, "www.example.org")
        driver.wait_for("the page over HTTPS", driver.caption_is(main, "Velmora  -  Sicher"))
        if plain.seen:
            raise driver.Failure(f"the plain server was asked: {plain.seen}")

        # A host whose TLS port refuses the connection: all names share the one port 443 here, so
        # the HTTPS server goes away before it is typed.
        secure.shutdown()
        secure.server_close()
        driver.enter_address(main, "plain.example.org")
        driver.wait_for("the page over HTTP", driver.caption_is(main, "Velmora  -  Klartext"))
        if plain.seen != [("plain.example.org", "/")]:
            raise driver.Failure(f"the plain server saw {plain.seen}")
    finally:
        browser.close()
        plain.shutdown()


if __name__ == "__main__":
    driver.run(test)
