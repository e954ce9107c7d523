#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Looks at a page written by the program, and at the web site, in a real browser: headless Chromium, with the
promotion host mapped to a local server of the assembled site, driven through its DevTools protocol over a pipe.

Checks that the page's banner is loaded from the site at 300 x 200; that a click on the banner opens the home
page and a click on "Search Engine Optimization" there opens the help; that every link and picture of the site
that stays on it answers (and every link to a place in a page finds it); and that the site's pages load nothing
from anywhere else.

With --keyword-page, a page whose keyword holds characters beyond ASCII is served over HTTP as servers send
pages by default, "Content-Type: text/html" without a charset, and its keyword must read as written.

usage: browser_check.py --site DIR --host HOST --page FILE [--keyword-page FILE --keyword TEXT] [--chromium PATH]
"""

import argparse
import functools
import http.server
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from pathlib import Path

TIMEOUT = 60  # seconds for any one step, generous for a busy machine
HELP_LINK_TEXT = "Search Engine Optimization"

failures = []


def fail(text):
    print("FAIL: " + text, flush=True)
    failures.append(text)


class SiteServer:
    """The assembled site on 127.0.0.1 at a free port, with a record of every request and its answer."""

    def __init__(self, folder):
        self.answers = []
        answers = self.answers

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_request(self, code="-", size="-"):
                answers.append((self.command, self.path, int(code)))

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=str(folder))
        )
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class PlainServer:
    """A folder on 127.0.0.1 at a free port, every .html file sent as "text/html" without a charset; records the
    content type of every .html answer."""

    def __init__(self, folder):
        self.content_types = []
        content_types = self.content_types

        class Handler(http.server.SimpleHTTPRequestHandler):
            def guess_type(self, path):
                return "text/html" if str(path).endswith(".html") else super().guess_type(path)

            def send_header(self, keyword, value):
                if keyword.lower() == "content-type" and self.path.endswith(".html"):
                    content_types.append(value)
                super().send_header(keyword, value)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=str(folder))
        )
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Chromium with its DevTools protocol on file descriptors 3 (commands in) and 4 (answers out)."""

    def __init__(self, chromium, host, port, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def on_pipes():
            # Moved out of the way first, since either may already be 3 or 4.
            commands, answers = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(commands, 3)
            os.dup2(answers, 4)

        self.process = subprocess.Popen(
            [
                chromium,
                "--headless",
                "--no-sandbox",
                "--disable-gpu",
                "--disable-quic",
                "--no-first-run",
                "--disable-background-networking",
                "--disable-component-update",
                "--disable-sync",
                "--disable-dev-shm-usage",
                "--user-data-dir=" + profile,
                "--window-size=1000,800",
                "--remote-debugging-pipe",
                f"--host-resolver-rules=MAP {host} 127.0.0.1:{port}",
                "about:blank",
            ],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            preexec_fn=on_pipes,
            pass_fds=(3, 4),
        )
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.next_id = 0
        self.answers = queue.Queue()
        self.requests = []  # the address of every request a page made, as the browser reports them
        threading.Thread(target=self._read, daemon=True).start()
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=self.session)
        self.call("Network.enable", session=self.session)

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                self.answers.put(None)
                return
            pending += chunk
            *messages, pending = pending.split(b"\0")
            for message in messages:
                message = json.loads(message)
                if message.get("method") == "Network.requestWillBeSent":
                    self.requests.append(message["params"]["request"]["url"])
                elif "id" in message:
                    self.answers.put(message)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT
        while True:
            answer = self.answers.get(timeout=max(0.1, deadline - time.monotonic()))
            if answer is None:
                raise RuntimeError("the browser ended")
            if answer["id"] == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error'].get('message')}")
                return answer["result"]

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page; promises are awaited."""
        result = self.call(
            "Runtime.evaluate",
            {"expression": expression, "returnByValue": True, "awaitPromise": True},
            session=self.session,
        )
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, expression, what):
        """Waits until the page is loaded and the expression is true; pages change under it while it waits."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            try:
                if self.evaluate(f"document.readyState === 'complete' && Boolean({expression})"):
                    return True
            except RuntimeError:
                pass  # a page being replaced has no context to evaluate in
            time.sleep(0.05)
        fail(f"{what}: not within {TIMEOUT} s (at {self.location()})")
        return False

    def location(self):
        try:
            return self.evaluate("location.href")
        except RuntimeError as error:
            return str(error)

    def open(self, url):
        self.call("Page.navigate", {"url": url}, session=self.session)
        return self.wait_for(f"location.href === {json.dumps(url)}", f"opening {url}")

    def click(self, element_expression, what):
        """Clicks the middle of an element with the mouse, as a person would."""
        box = self.evaluate(
            f"(() => {{ const e = {element_expression}; if (!e) return null; e.scrollIntoView({{block: 'center'}});"
            " const r = e.getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()"
        )
        if box is None:
            fail(f"no {what} to click on {self.location()}")
            return False
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call(
                "Input.dispatchMouseEvent",
                {"type": kind, "x": box["x"], "y": box["y"], "button": "left", "clickCount": 1},
                session=self.session,
            )
        return True

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, queue.Empty, OSError):
            pass
        try:
            self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


BANNER = "document.querySelector('img[src$=\"/plimbex.JPG\"]')"
HELP_LINK = f"[...document.querySelectorAll('a')].find(a => a.textContent.trim() === {json.dumps(HELP_LINK_TEXT)})"


def check_the_banner_leads_to_the_help(browser, page, url):
    """A page written by the program: its banner, then two clicks to the help."""
    if not browser.open(page.as_uri()):
        return
    if not browser.wait_for(f"{BANNER} && {BANNER}.complete", "the banner loading"):
        return
    banner = browser.evaluate(
        f"(() => {{ const i = {BANNER}; return {{src: i.src, width: i.naturalWidth, height: i.naturalHeight,"
        " link: i.closest('a') ? i.closest('a').href : null}; })()"
    )
    if banner != {"src": url + "/plimbex.JPG", "width": 300, "height": 200, "link": url + "/"}:
        fail(f"the banner of {page.name}: {banner}")
    if not browser.click(BANNER, "banner"):
        return
    browser.wait_for(
        f"location.href === {json.dumps(url + '/')} && document.querySelector('h1').textContent === 'Keyword Pages'",
        "the banner's link opening the home page",
    )
    if not browser.click(HELP_LINK, f'link "{HELP_LINK_TEXT}"'):
        return
    browser.wait_for(
        f"location.href === {json.dumps(url + '/search-engine-optimization.html')}"
        " && document.getElementById('short-help-file').textContent === 'SHORT HELP FILE'"
        " && document.getElementById('should-and-should-not').textContent === 'WHAT YOU SHOULD AND SHOULD NOT DO'",
        f'"{HELP_LINK_TEXT}" opening the help',
    )


def check_every_page_of_the_site(browser, host, url):
    """Every page reachable from the home page: its pictures shown, its links and places answering."""
    on_site = lambda address: urllib.parse.urlsplit(address).hostname == host
    pages, seen_pages, resources, places = [url + "/"], set(), set(), set()
    while pages:
        page = pages.pop()
        if page in seen_pages:
            continue
        seen_pages.add(page)
        first_request = len(browser.requests)
        if not browser.open(page):
            continue
        for image in browser.evaluate(
            "[...document.images].map(i => ({src: i.src, shown: i.complete && i.naturalWidth > 0}))"
        ):
            if not image["shown"]:
                fail(f"{page}: the picture {image['src']} is not shown")
        addresses = browser.evaluate(
            "[...document.querySelectorAll('a[href], link[href]')].map(e => e.href)"
            ".concat([...document.querySelectorAll('img[src]')].map(e => e.src))"
        )
        for address in addresses:
            if not on_site(address):
                continue
            without_place, _, place = address.partition("#")
            if place:
                places.add((without_place, place))
            if without_place.endswith("/") or without_place.endswith(".html"):
                pages.append(without_place)
            else:
                resources.add(without_place)
        for address in browser.requests[first_request:]:
            if urllib.parse.urlsplit(address).scheme in ("http", "https") and not on_site(address):
                fail(f"{page} loads {address} from elsewhere")
    for address in sorted(resources):
        status = browser.evaluate(f"fetch({json.dumps(address)}, {{method: 'HEAD'}}).then(r => r.status)")
        if status != 200:
            fail(f"{address} answers {status}")
    for page, place in sorted(places):
        if browser.open(page) and not browser.evaluate(f"document.getElementById({json.dumps(place)}) !== null"):
            fail(f"{page} has no place #{place}")
    print(f"site: {len(seen_pages)} pages, {len(resources)} other files, {len(places)} places in pages checked")
    return seen_pages


KEYWORD_READ = (
    "({heading: document.querySelector('h1').textContent,"
    " keywords: document.querySelector('meta[name=keywords]').content, charset: document.characterSet})"
)


def check_keyword_reads_right(browser, page, keyword):
    """The page over HTTP without a charset: its heading and keywords line read as the keyword was written."""
    server = PlainServer(page.parent)
    try:
        # The same keyword as UTF-8 bytes, as pages were written before, reads wrong here: else this check
        # could not fail.
        control = page.parent / "utf-8 control.html"
        control.write_bytes(f'<META name="keywords" content="{keyword}">\r\n<H1>{keyword}</H1>'.encode())
        for name, reads_right in ((page.name, True), (control.name, False)):
            if not browser.open(server.url + urllib.parse.quote(name)):
                continue
            seen = browser.evaluate(KEYWORD_READ)
            right = seen["heading"] == keyword and seen["keywords"] == keyword
            if right != reads_right:
                fail(f"{name} served without a charset reads {seen}, the keyword being {keyword!r}")
        control.unlink()
    finally:
        server.close()
    if not server.content_types or any(value != "text/html" for value in server.content_types):
        fail(f"the server sent {server.content_types}, not text/html without a charset")
    print(f"keyword page: {page.name} reads right without a charset")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True, type=Path)
    parser.add_argument("--host", required=True)
    parser.add_argument("--page", required=True, type=Path)
    parser.add_argument("--keyword-page", type=Path)
    parser.add_argument("--keyword")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    args = parser.parse_args()
    url = "http://" + args.host
    started = time.monotonic()

    server = SiteServer(args.site)
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(args.chromium, args.host, server.port, profile)
        try:
            check_the_banner_leads_to_the_help(browser, args.page.resolve(), url)
            check_every_page_of_the_site(browser, args.host, url)
            if args.keyword_page:
                check_keyword_reads_right(browser, args.keyword_page.resolve(), args.keyword)
        finally:
            browser.close()
    server.close()

    for method, path, status in server.answers:
        if status >= 400:
            fail(f"the site answered {method} {path} with {status}")
    if not any(path == "/plimbex.JPG" and status == 200 for _, path, status in server.answers):
        fail("the banner was not loaded from the site's server")
    print(f"browser check: {len(server.answers)} requests to the site, {time.monotonic() - started:.1f} s")
    if failures:
        return 1
    print("browser check: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
