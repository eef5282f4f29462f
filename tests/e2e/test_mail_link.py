"""A page's mailto: link in the real program: a click on the link opens the program's own mail
window filled with the link's recipient, subject and body; the user types the server and presses
the send button; the message arrives at Debian's aiosmtpd on 127.0.0.1 with the link's texts (a
header line hidden in the link stays text), and after the success message only the mail window
closes: the browser and its page stay. The page comes from a server on 127.0.0.1."""

import base64

import driver
from test_mail import SEND_BUTTON, SERVER_BOX, SmtpServer

# Inside the main window's view, in twips.
VIEW_MIDDLE = (4000, 4000)
RECIPIENT = "kontakt@example.org"
LINK = ("mailto:kontakt@example.org?subject=Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln%0D%0ABcc:%20evil@example.org"
        "&body=Erste%20Zeile%0D%0ABcc:%20evil@example.org%0D%0A.%0D%0ALetzte%20Zeile%20%E2%82%AC")
SUBJECT = "Grüße aus Köln  Bcc: evil@example.org"
BODY_LINES = ["Erste Zeile", "Bcc: evil@example.org", ".", "Letzte Zeile €"]

PAGES = {
    "/kontakt.html": '<html><head><meta charset="utf-8"><title>Kontakt</title></head><body>'
                     f'<a href="{LINK}" style="position:fixed;inset:0;display:block">Schreiben Sie uns</a>'
                     "</body></html>",
}


def test(binary):
    server = SmtpServer()
    with driver.http_server(PAGES) as host:
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            driver.enter_address(main, f"{host}/kontakt.html")
            driver.wait_for("the page", driver.caption_is(main, "Velmora  -  Kontakt"))
            main.click(*VIEW_MIDDLE)
            mail = browser.wait_window("Velmora Mailplugin")
            mail.click(*SERVER_BOX)
            driver.key("ctrl+a")
            driver.type_text(f"127.0.0.1:{server.port}")
            others = {w.wid for w in browser.windows()}
            mail.click(*SEND_BUTTON)

            box = driver.wait_for("the message box", lambda: next(
                (w for w in browser.windows("Velmora") if w.wid not in others), None))
            received = server.message()
            content = base64.b64decode(received["content"]).decode("utf-8")
            parsed = {key: base64.b64decode(value).decode("utf-8") for key, value in received["parsed"].items()}
            headers = content.split("\r\n\r\n", 1)[0]
            if received["rcpt_tos"] != [RECIPIENT]:
                raise driver.Failure(f"unexpected envelope: {received}")
            if "\r\nBcc:" in headers or parsed["subject"] != SUBJECT:
                raise driver.Failure(f"the link's subject changed the headers: {headers!r}, read as {parsed!r}")
            expected_body = "\r\n".join(BODY_LINES) + "\r\n"
            if not parsed["body"].replace("\r\n", "\n").startswith(expected_body.replace("\r\n", "\n")):
                raise driver.Failure(f"the body arrived as {parsed['body']!r}")

            box.point_at_middle()
            driver.key("Return")
            driver.wait_for("the mail window to close", lambda: not browser.windows("Velmora Mailplugin"))
            if not browser.running():
                raise driver.Failure("the program ended after a send from a page's link")
            if not driver.caption_is(main, "Velmora  -  Kontakt")():
                raise driver.Failure(f"the page did not stay: the caption reads {main.name()!r}")
        finally:
            browser.close()
            server.close()


if __name__ == "__main__":
    driver.run(test)
