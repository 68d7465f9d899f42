#!/usr/bin/python3
"""The form in the browser as a person meets it: trishear-options --web
started in a folder with the data files, its page driven in headless
Chromium through Selenium, answers set control by control, and the saved
options file compared with the one the piped wizard writes.

Usage: web_test.py BUILD_DIR SOURCE_DIR [--screenshots DIR]
BUILD_DIR holds trishear-options, trishear-options-web and
trishear-options-explain. Exits 77 (skipped) when Selenium or Chromium is
not installed.

Every wait is for something the page or the server shows, with a generous
limit; nothing sleeps for a fixed time.
"""

import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("skipped: selenium is not installed for %s" % sys.executable)
    sys.exit(77)

BUILD = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
SHOTS = None
if "--screenshots" in sys.argv:
    SHOTS = os.path.abspath(sys.argv[sys.argv.index("--screenshots") + 1])
WIZARD = os.path.join(BUILD, "trishear-options")
EXPLAIN = os.path.join(BUILD, "trishear-options-explain")
DIALOGUES = os.path.join(SOURCE, "tests", "dialogues")
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/lib/chromium/chromedriver"
if CHROMIUM is None or not os.access(CHROMEDRIVER, os.X_OK):
    print("skipped: chromium or chromedriver is not installed")
    sys.exit(77)

LIMIT = 60  # seconds any single wait may take before the case fails

passed = 0
failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAILED: %s%s" % (name, ("\n  " + detail) if detail else ""))


def wait_for(what, test, limit=LIMIT):
    """test() until it gives something true; a case failure after limit."""
    end = time.monotonic() + limit
    while True:
        try:
            got = test()
        except Exception:  # an element replaced while it was read
            got = None
        if got:
            return got
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def fixture_lines(name, file):
    with open(os.path.join(DIALOGUES, name, file), encoding="utf-8") as f:
        return f.read().splitlines()


def fixture_bytes(name, file):
    with open(os.path.join(DIALOGUES, name, file), "rb") as f:
        return f.read()


def existing_names(name):
    for line in fixture_lines(name, "expect"):
        if line.startswith("exists="):
            return line[len("exists="):].split()
    return []


def typical_answers():
    """The typical fixture's answers with the keys --set takes, in order."""
    # Read where the file has a short name: the explainer refuses a name the
    # wizard would cut (over 50 bytes), as a checkout's path may be.
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(os.path.join(DIALOGUES, "full-typical", "options"),
                    os.path.join(folder, "options.txt"))
        listed = subprocess.run([EXPLAIN, "--answers", "options.txt"], cwd=folder,
                                capture_output=True, text=True, check=True).stdout.splitlines()
    keys = [re.search(r" ! ([A-Za-z0-9_.]+): ", line).group(1) for line in listed]
    answers = fixture_lines("full-typical", "answers")
    assert len(keys) == len(answers), (keys, answers)
    return list(zip(keys, answers))


class Server:
    """trishear-options --web in a folder of its own."""

    def __init__(self, folder, *args):
        self.folder = folder
        self.proc = subprocess.Popen([WIZARD, "--web", *args], cwd=folder,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True)
        line = self.proc.stdout.readline()
        m = re.fullmatch(r"Open http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+) in a browser\n",
                         line)
        if m is None:
            self.proc.kill()
            raise AssertionError("no address printed: %r %r" % (line, self.proc.stderr.read()))
        self.port = int(m.group(1))
        self.token = m.group(2)
        self.address = "http://127.0.0.1:%d/?token=%s" % (self.port, self.token)

    def stop(self, sig=signal.SIGTERM):
        """Ends it; its exit status and what it said."""
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        out, err = self.proc.communicate(timeout=LIMIT)
        return self.proc.returncode, out, err

    def request(self, method, path, host=None, cookie=True, body=None, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=LIMIT)
        h = {"Host": host or "127.0.0.1:%d" % self.port}
        if cookie:
            h["Cookie"] = "trishear_options_%d=%s" % (self.port, self.token)
        if body is not None:
            h["Content-Type"] = "application/json"
        h.update(headers or {})
        conn.request(method, path, body=body, headers=h)
        r = conn.getresponse()
        data = r.read()
        conn.close()
        return r, data


def data_folder(fixture="full-typical"):
    folder = tempfile.mkdtemp(prefix="web-test-")
    for name in existing_names(fixture):
        with open(os.path.join(folder, name), "w") as f:
            f.write("0 0\n")
    return folder


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,900",
              "--disable-dev-shm-usage", "--force-device-scale-factor=1"):
        options.add_argument(a)
    return webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)


class Page:
    """The form as the browser shows it."""

    def __init__(self, driver, server):
        self.d = driver
        self.d.get(server.address)
        wait_for("the form", lambda: self.revision() > 0)

    def revision(self):
        r = self.d.find_element(By.ID, "form").get_attribute("data-revision")
        return int(r) if r else 0

    def keys(self):
        return [b.get_attribute("data-key") for b in self.d.find_elements(By.CSS_SELECTOR, ".q")]

    def box(self, key):
        return self.d.find_element(By.CSS_SELECTOR, '.q[data-key="%s"]' % key)

    def status(self):
        """The news of the page: what assistive technology reads out."""
        return self.d.find_element(By.CSS_SELECTOR, '[role="status"]').text

    def set(self, key, value):
        """Answers key as a person does: a radio button clicked, or text
        typed and Enter; returns once the page shows the server's answer."""
        before = self.revision()
        controls = wait_for("a control named " + key,
                            lambda: self.d.find_elements(By.NAME, key))
        if controls[0].get_attribute("type") == "radio":
            radio = [c for c in controls if c.get_attribute("value") == value.strip()]
            assert radio, "no radio button %s for %s" % (value, key)
            if radio[0].is_selected():
                return
            self.d.execute_script("arguments[0].scrollIntoView({block: 'center'})", radio[0])
            radio[0].click()
        else:
            box = controls[0]
            if box.get_attribute("value") == value:
                return
            self.d.execute_script("arguments[0].scrollIntoView({block: 'center'})", box)
            box.click()
            box.send_keys(Keys.CONTROL, "a")
            box.send_keys(Keys.DELETE)
            box.send_keys(value, Keys.ENTER)
        wait_for("the change to " + key, lambda: self.revision() > before)

    def save(self, button="save"):
        before = self.status()
        self.d.find_element(By.ID, button).click()
        return wait_for("the save's result",
                        lambda: self.status() != before and self.status())

    def shot(self, name, key=None):
        if SHOTS is None:
            return
        os.makedirs(SHOTS, exist_ok=True)
        if key is not None:
            self.d.execute_script("arguments[0].scrollIntoView({block: 'center'})", self.box(key))
        else:
            self.d.execute_script("window.scrollTo(0, 0)")
        self.d.save_screenshot(os.path.join(SHOTS, name + ".png"))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def typical_run(driver):
    """The typical answers set key by key and saved, then changed: branches
    swap, a refusal blocks the save, an existing file is confirmed, and
    SIGTERM keeps what was not saved."""
    folder = data_folder()
    server = Server(folder)
    try:
        page = Page(driver, server)
        active = driver.switch_to.active_element
        check("a fresh form has the focus on its first question",
              active.get_attribute("name") == "save_file",
              str(active.get_attribute("name")))
        page.shot("form-fresh")
        answers = typical_answers()
        # Without a mouse: typed into the focused box, Enter moves on to the
        # next question without an answer.
        active.send_keys(answers[0][1], Keys.ENTER)
        wait_for("the first answer", lambda: page.revision() > 1)
        wait_for("the focus to move on",
                 lambda: driver.switch_to.active_element.get_attribute("name") == answers[1][0])
        check("Enter moves the focus to the question now current",
              page.box(answers[1][0]).get_attribute("aria-current") == "step")
        for key, value in answers:
            page.set(key, value)
        check("the typical answers ask exactly the typical questions",
              page.keys() == [k for k, _ in answers], str(page.keys()))
        check("no question is current once all are answered",
              not driver.find_elements(By.CSS_SELECTOR, '[aria-current="step"]'))
        said = page.save()
        check("Save says it saved", said.startswith("Saved options.txt"), said)
        check("the saved file is the piped run's, byte for byte",
              read(os.path.join(folder, "options.txt")) == fixture_bytes("full-typical", "options"))
        page.shot("form-saved", "errs_file_name")

        # The fault type's branch.
        before = set(page.keys())
        page.set("faulttype", "2")
        after = set(page.keys())
        check("fault type 2 drops the segments of type 6",
              "nangles" in before and "nangles" not in after, str(sorted(after)))
        check("fault type 2 asks its own question, and the rest of the run still shows",
              "ramp_decoly_at_tipy" not in before and "ramp_decoly_at_tipy" in after
              and "errs_file_name" in after, str(sorted(after - before)))
        page.shot("form-fault-type-2", "ramp_decoly_at_tipy")
        page.set("faulttype", "6")
        check("back to type 6, its branch comes back with its answers",
              page.keys() == [k for k, _ in answers]
              and page.box("nangles").find_element(By.NAME, "nangles").get_attribute("value")
              == "3")

        # A letter typed for a number.
        os.remove(os.path.join(folder, "options.txt"))
        page.set("nmodels", "1OOOO")
        box = page.box("nmodels")
        control = box.find_element(By.NAME, "nmodels")
        described = (control.get_attribute("aria-describedby") or "").split()
        errors = [driver.find_element(By.ID, i) for i in described]
        error_text = " ".join(e.text for e in errors)
        check("a refused number shows the error line, tied to its box",
              box.get_attribute("aria-current") == "step"
              and any("error" in (e.get_attribute("class") or "") or
                      e.find_elements(By.CSS_SELECTOR, ".error") for e in errors)
              and error_text.strip() != "", error_text)
        check("the refused box has the focus",
              driver.switch_to.active_element.get_attribute("name") == "nmodels")
        page.shot("form-refused", "nmodels")
        said = page.save()
        check("Save with a refused answer says which question is open",
              said.startswith("Not saved") and "nmodels" in said, said)
        check("Save with a refused answer writes nothing",
              read(os.path.join(folder, "options.txt")) is None)

        # An existing file of other content is described and confirmed.
        page.set("nmodels", "100000")
        with open(os.path.join(folder, "options.txt"), "w") as f:
            f.write("some notes\n")
        said = page.save()
        overwrite = driver.find_element(By.ID, "overwrite")
        check("Save over an existing file asks first",
              "Overwrite" in said and overwrite.is_displayed()
              and read(os.path.join(folder, "options.txt")) == b"some notes\n", said)
        page.shot("form-overwrite")
        said = page.save("overwrite")
        check("Overwrite writes the file",
              said.startswith("Saved")
              and read(os.path.join(folder, "options.txt"))
              == fixture_bytes("full-typical", "options"), said)

        # The Download answers link gives the labelled answers.
        r, data = server.request("GET", "/answers.txt")
        check("the answers link serves the labelled answers",
              r.status == 200 and data.decode().splitlines()[8].startswith("6 ! faulttype: "),
              data.decode()[:400])
        check("the page links to it by that label",
              driver.find_element(By.LINK_TEXT, "Download answers").get_attribute("href")
              .endswith("/answers.txt"))

        # Unsaved answers outlive SIGTERM.
        page.set("nmodels", "5000")
        status, out, err = server.stop()
        m = re.search(r"are in (\S+) ", out)
        kept = read(os.path.join(folder, m.group(1))) if m else None
        check("SIGTERM says so and names the file of unsaved answers",
              status == 0 and out.startswith("Stopped by SIGTERM") and kept is not None,
              out + err)
        check("the unsaved answers are kept labelled",
              kept is not None and b"\n5000 ! nmodels: " in kept, repr(kept)[:300])
        if kept is not None:
            piped = subprocess.run([WIZARD], input=kept, cwd=folder, capture_output=True)
            check("the kept answers feed the wizard", piped.returncode == 0, piped.stderr.decode())
    finally:
        server.stop()
        shutil.rmtree(folder)


def radio_labels(page, key):
    """The labels of a question's radio buttons, and which is checked."""
    labels = page.box(key).find_elements(By.CSS_SELECTOR, '[role="radiogroup"] label')
    return ([l.text.strip() for l in labels],
            [l.find_element(By.TAG_NAME, "input").get_attribute("value")
             for l in labels if l.find_element(By.TAG_NAME, "input").is_selected()])


def menus_and_notes(driver):
    """What a question shows, drawn from its description: radios labelled by
    their words (a menu written inside a prompt too), notes only under an
    answer given, a default only where it is one, and the form's own words."""
    folder = data_folder()
    server = Server(folder)
    try:
        page = Page(driver, server)
        legends = [e.text for e in driver.find_elements(By.TAG_NAME, "legend")]
        check("the closing section is headed by the file it names",
              "Results file" in legends and "Closing records" not in legends, str(legends))
        takes = page.box("save_file").find_element(By.CSS_SELECTOR, ".takes").text
        check("a name is asked for as a file name", takes == "a file name", takes)
        unanswered_notes = driver.find_elements(By.CSS_SELECTOR, ".q:not(.answered) .note")
        check("no note under a question without an answer",
              not unanswered_notes, " | ".join(n.text for n in unanswered_notes))
        page.set("fittype", "1")
        notes = [n.text for n in page.box("fittype").find_elements(By.CSS_SELECTOR, ".note")]
        check("the note shows once the answer that writes it is given",
              notes == ["Note: This method fits to an average (unweighted) of the restored "
                        "bed points"], str(notes))

        page.set("method", "5")
        labels, checked = radio_labels(page, "init_mod_rand")
        check("the initial-model radios are labelled by their words",
              labels == ["1 random", "2 specified"] and checked == [], str((labels, checked)))
        prompt = page.box("init_mod_rand").find_element(By.CSS_SELECTOR, "pre.prompt").text
        check("the prompt that writes the menu stays as the wizard words it",
              prompt == "Should initial model be (1) random or (2) specified?", prompt)
        labels, _ = radio_labels(page, "has_growth")
        check("a (0/1) question offers labelled radios", labels == ["0 no", "1 yes"], str(labels))
        labels, _ = radio_labels(page, "method")
        check("a menu's radios are labelled by number and words",
              labels[4] == "5 Adaptive Metropolis", str(labels))

        page.set("tiptosolve", "2")
        page.set("faulttype", "6")
        labels, checked = radio_labels(page, "fault_concave_up")
        hint = page.box("fault_concave_up").find_element(By.CSS_SELECTOR, ".hint").text
        check("the concave-fault question's named default is not preselected",
              labels == ["0 no", "1 yes"] and checked == [], str((labels, checked)))
        check("and the page says no answer is taken for the person",
              "no answer is taken for you" in hint, hint)
        page.shot("form-menus", "fault_concave_up")

        # A default that is one: drawn preselected, as a hint until the
        # person moves on. No question of the wizard has one, so the page is
        # given the concave question with its default holding.
        before = page.revision()
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch("form", {credentials: "same-origin"}).then(r => r.json()).then(state => {
              const q = state.questions.find(x => x.key === "fault_concave_up");
              q.preset = 1;
              delete q.default_denied;
              render(state);
              done(true);
            });""")
        labels, checked = radio_labels(page, "fault_concave_up")
        hint = page.box("fault_concave_up").find_element(By.CSS_SELECTOR, ".hint").text
        check("a default that holds is preselected, and said to be only a hint",
              checked == ["1"] and "not your answer yet" in hint
              and "missing" in page.box("fault_concave_up").get_attribute("class"),
              str((checked, hint)))
        radio = [r for r in page.box("fault_concave_up").find_elements(By.TAG_NAME, "input")
                 if r.get_attribute("value") == "1"][0]
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'}); "
                              "arguments[0].focus()", radio)
        radio.send_keys(Keys.TAB)
        wait_for("the preselected answer to be taken", lambda: page.revision() > before)
        check("moving on takes the preselected answer",
              "answered" in page.box("fault_concave_up").get_attribute("class")
              and radio_labels(page, "fault_concave_up")[1] == ["1"])
    finally:
        server.stop()
        shutil.rmtree(folder)


def stopped_file(driver):
    """A stopped file opened with --from opens at its first missing answer."""
    folder = data_folder("beds-stop-at-group-count")
    with open(os.path.join(folder, "stopped.txt"), "wb") as f:
        f.write(fixture_bytes("beds-stop-at-group-count", "options"))
    server = Server(folder, "--from", "stopped.txt")
    try:
        page = Page(driver, server)
        current = driver.find_elements(By.CSS_SELECTOR, '[aria-current="step"]')
        active = driver.switch_to.active_element
        boxes = driver.find_elements(By.CSS_SELECTOR, ".q")
        first_open = next((b for b in boxes if "answered" not in b.get_attribute("class")), None)
        check("a stopped file's form has one current question",
              len(current) == 1 and first_open is not None
              and current[0].get_attribute("data-key") == first_open.get_attribute("data-key"))
        check("the stopped file's answers come before it",
              boxes.index(first_open) > 3 if first_open is not None else False)
        check("the first missing answer has the focus",
              first_open is not None
              and active.get_attribute("name") == first_open.get_attribute("data-key"),
              str(active.get_attribute("name")))
        page.shot("form-from-stopped", first_open.get_attribute("data-key")
                  if first_open is not None else None)

        # Another tab changes an answer: this page's next change is refused
        # as stale, and the page reloads with the other tab's answers.
        r, data = server.request("GET", "/form")
        revision = json.loads(data)["revision"]
        r, _ = server.request("POST", "/answer", body=json.dumps(
            {"revision": revision, "key": "save_file", "value": "other.txt"}))
        key = first_open.get_attribute("data-key")
        page.set(key, "2")
        wait_for("the reload", lambda: page.revision() == revision + 1 and
                 driver.find_element(By.NAME, "save_file").get_attribute("value") == "other.txt")
        check("a stale change is refused and the page shows the other tab's answers",
              driver.find_element(By.NAME, key).get_attribute("value") == "")
    finally:
        server.stop()
        shutil.rmtree(folder)


def guard():
    """Without the token, or by a foreign name, nothing is served."""
    folder = data_folder()
    server = Server(folder)
    try:
        port = server.port
        for name, method, path, host, cookie in [
            ("no token", "GET", "/", None, False),
            ("no token for the state", "GET", "/form", None, False),
            ("no token for a change", "POST", "/answer", None, False),
            ("a wrong token", "GET", "/?token=" + "0" * 32, None, False),
            ("a foreign host", "GET", "/form", "evil.example:%d" % port, True),
            ("a foreign host with the token", "GET", "/?token=" + server.token,
             "evil.example:%d" % port, False),
            ("another port's name", "GET", "/form", "127.0.0.1:%d" % (port + 1), True),
        ]:
            r, _ = server.request(method, path, host=host, cookie=cookie,
                                  body="{}" if method == "POST" else None)
            check("403 for " + name, r.status == 403, str(r.status))
        r, _ = server.request("GET", "/?token=" + server.token, cookie=False)
        cookie = r.getheader("Set-Cookie") or ""
        check("the token address keeps the token in a cookie and redirects without it",
              r.status in (302, 303) and r.getheader("Location") == "/"
              and cookie.startswith("trishear_options_%d=%s;" % (port, server.token))
              and "HttpOnly" in cookie and "SameSite=Strict" in cookie, str(r.headers))
        r, body = server.request("GET", "/", host="localhost:%d" % port)
        csp = r.getheader("Content-Security-Policy") or ""
        check("the page is served by the cookie, with its guarding headers",
              r.status == 200 and "frame-ancestors 'none'" in csp
              and r.getheader("Referrer-Policy") == "no-referrer"
              and r.getheader("X-Content-Type-Options") == "nosniff", str(r.headers))
        r, _ = server.request("GET", "/answer")
        check("a change is POST only", r.status in (404, 405), str(r.status))
        r, body = server.request("POST", "/answer",
                                 body='{"revision": 999, "key": "method", "value": "1"}')
        check("a change made on a stale revision is refused with 409", r.status == 409,
              str(r.status))
        r, body = server.request("POST", "/save", body='{"revision": 999, "overwrite": true}')
        check("a save from a stale page is refused with 409", r.status == 409, str(r.status))
        r, body = server.request("POST", "/answer", body="x",
                                 headers={"Content-Length": str(1 << 30)})
        check("a body past the bound is refused, saying so",
              r.status == 413 and b"MiB" in body, "%d %r" % (r.status, body))
    finally:
        server.stop()
        shutil.rmtree(folder)


def busy_port():
    """A --port that another program listens on fails clearly."""
    holder = socket.socket()
    holder.bind(("127.0.0.1", 0))
    holder.listen(1)
    port = holder.getsockname()[1]
    folder = data_folder()
    try:
        r = subprocess.run([WIZARD, "--web", "--port", str(port)], cwd=folder,
                           capture_output=True, text=True, timeout=LIMIT)
        check("a busy --port fails with status 2 and says why",
              r.returncode == 2 and r.stdout == "" and str(port) in r.stderr
              and "in use" in r.stderr, "%d %r %r" % (r.returncode, r.stdout, r.stderr))
    finally:
        holder.close()
        shutil.rmtree(folder)


def main():
    guard()
    busy_port()
    driver = browser()
    try:
        typical_run(driver)
        menus_and_notes(driver)
        stopped_file(driver)
    finally:
        driver.quit()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
