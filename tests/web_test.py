#!/usr/bin/python3
"""The form in the browser as a person meets it: trishear-options --web
started in a folder with the data files, its page driven in headless
Chromium through Selenium, answers set control by control, and the saved
options file compared with the one the piped wizard writes.

Usage: web_test.py BUILD_DIR SOURCE_DIR [--screenshots DIR] [--axe AXE_MIN_JS]
BUILD_DIR holds trishear-options, trishear-options-web and
trishear-options-explain. Exits 77 (skipped) when Selenium or Chromium is
not installed. With --axe (axe-core's axe.min.js, from npm) the page is
also checked for accessibility faults in several states.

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
AXE = None
if "--axe" in sys.argv:
    AXE = os.path.abspath(sys.argv[sys.argv.index("--axe") + 1])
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

    def value(self, key):
        return self.d.find_element(By.NAME, key).get_attribute("value")

    def active(self):
        """The name of the control that has the focus."""
        return self.d.switch_to.active_element.get_attribute("name")

    def slow_replies(self, ms):
        """Every request of the page waits ms before it is sent: a reply is
        in flight while the person goes on."""
        self.d.execute_script(
            "const f = window.fetch; window.fetch = (...a) =>"
            " new Promise(r => setTimeout(r, arguments[0])).then(() => f(...a));", ms)

    def above_bar(self, key):
        """Whether the box of key stands whole between the window's top and
        the Save bar."""
        return self.d.execute_script(
            "const r = arguments[0].getBoundingClientRect();"
            "const bar = document.querySelector('.bar').getBoundingClientRect().top;"
            "return r.top >= 0 && r.bottom <= bar + 1;", self.box(key))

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
        """Clicks the button; the status it brings (the same words as
        before count too: a second save)."""
        self.d.execute_script("document.getElementById('status').replaceChildren()")
        self.d.find_element(By.ID, button).click()
        return wait_for("the save's result", lambda: self.status())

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
        saved_as = os.path.join(os.path.realpath(folder), "options.txt")
        check("Save says it saved, naming the file by its full path",
              said.startswith("Saved %s: a complete options file of 28 lines." % saved_as), said)
        check("the saved file is the piped run's, byte for byte",
              read(os.path.join(folder, "options.txt")) == fixture_bytes("full-typical", "options"))
        page.shot("form-saved", "errs_file_name")
        said = page.save()
        check("a second Save says the file already holds the answers, and asks nothing",
              said == saved_as + " already holds these answers: nothing to write."
              and not driver.find_element(By.ID, "overwrite").is_displayed(), said)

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
        page.set("errs_file_name", "")
        said = page.save()
        links = driver.find_elements(By.CSS_SELECTOR, '[role="status"] a')
        check("Save with open questions names them by their words, each a link",
              said.startswith("Not saved: 2 questions have no answer the wizard takes:")
              and [a.text for a in links] == ["Enter number of models to run: (refused)",
                                               "Input file name to save results to."]
              and "nmodels" not in said, said)
        check("Save with a refused answer writes nothing",
              read(os.path.join(folder, "options.txt")) is None)
        page.shot("form-missing")
        driver.execute_script("window.scrollTo(0, 0)")
        links[0].click()
        check("a missing answer's link takes the focus to its question, above the Save bar",
              page.active() == "nmodels" and page.above_bar("nmodels"), str(page.active()))
        page.set("errs_file_name", "results.txt")

        # An existing file of other content is described and confirmed.
        page.set("nmodels", "100000")
        with open(os.path.join(folder, "options.txt"), "w") as f:
            f.write("some notes\n")
        said = page.save()
        overwrite = driver.find_element(By.ID, "overwrite")
        cancel = driver.find_element(By.ID, "cancel")
        check("Save over an existing file asks first, with a Cancel",
              "Overwrite" in said and overwrite.is_displayed() and cancel.is_displayed()
              and read(os.path.join(folder, "options.txt")) == b"some notes\n", said)
        page.shot("form-overwrite")
        said = page.save("cancel")
        check("Cancel leaves the file and hides the question",
              said.startswith("Not saved") and not overwrite.is_displayed()
              and not cancel.is_displayed()
              and read(os.path.join(folder, "options.txt")) == b"some notes\n", said)
        page.save()
        said = page.save("overwrite")
        check("Overwrite writes the file",
              said.startswith("Saved")
              and read(os.path.join(folder, "options.txt"))
              == fixture_bytes("full-typical", "options"), said)

        # The Answers link gives the labelled answers.
        r, data = server.request("GET", "/answers.txt")
        check("the Answers link serves the labelled answers",
              r.status == 200 and data.decode().splitlines()[8].startswith("6 ! faulttype: "),
              data.decode()[:400])
        check("the page links to it by that label",
              driver.find_element(By.LINK_TEXT, "Answers").get_attribute("href").endswith(
                  "/answers.txt"))

        # Unsaved answers outlive SIGTERM.
        page.set("nmodels", "5000")
        status, out, err = server.stop()
        m = re.search(r"are in (\S+) ", out)
        kept = read(os.path.join(folder, m.group(1))) if m else None
        check("each save is said at the server's terminal as the wizard says it",
              out.count("Wrote %s: a complete options file of 28 lines.\n" % saved_as) == 2,
              out)
        check("SIGTERM says so and names the file of unsaved answers",
              status == 0 and "\nStopped by SIGTERM" in out and kept is not None,
              out + err)
        check("the unsaved answers are kept labelled",
              kept is not None and b"\n5000 ! nmodels: " in kept, repr(kept)[:300])
        if kept is not None:
            piped = subprocess.run([WIZARD], input=kept, cwd=folder, capture_output=True)
            check("the kept answers feed the wizard", piped.returncode == 0, piped.stderr.decode())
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

        check("names read from the file are shown bare, as typed ones are",
              page.value("save_file") == "stopped.txt" and page.value("bed_data_file") == "bed.txt",
              "%r %r" % (page.value("save_file"), page.value("bed_data_file")))
    finally:
        server.stop()
        shutil.rmtree(folder)


def typing_while_replies_fly(driver):
    """A person types on while the page waits for a reply: every text lands
    in the box it was typed in, a radio clicked meanwhile stays chosen, and
    the focus moves on after Enter only if the person has not moved it."""
    answers = dict(typical_answers())
    cases = [
        # (name, steps, answers wanted). A step: ("click", key), ("type", text),
        # ("tab",), ("enter",), ("radio", key, value), ("reply", n): typed on
        # once n replies are in, or ("focus", key, n): then the focus is on key.
        ("typed, then a click on the next box and typed there as the reply comes",
         [("click", "save_file"), ("type", "opts.txt"), ("click", "ndatatypes"), ("type", "1"),
          ("reply", 1), ("type", "0"), ("enter",)],
         {"save_file": "opts.txt", "ndatatypes": "10"}),
        ("typed, Tab, typed as the reply comes",
         [("click", "ndatatypes"), ("type", "2"), ("tab",), ("type", "1"), ("reply", 1),
          ("type", " 2"), ("enter",)],
         {"ndatatypes": "2", "datalist": "1 2"}),
        ("Enter, then the person clicks on elsewhere before the reply",
         [("click", "save_file"), ("type", "opts.txt"), ("enter",), ("click", "nmodels"),
          ("type", "5"), ("focus", "nmodels", 1), ("type", "00"), ("enter",)],
         {"save_file": "opts.txt", "nmodels": "500"}),
        ("typed, then a radio clicked before the reply",
         [("click", "nmodels"), ("type", "700"), ("radio", "fit_sigma", "1")],
         {"nmodels": "700", "fit_sigma": "1"}),
    ]
    for name, steps, want in cases:
        folder = data_folder()
        server = Server(folder)
        try:
            page = Page(driver, server)
            # Everything but the keys the case types is answered first.
            for key, value in answers.items():
                if key not in want:
                    r, data = server.request("GET", "/revision")
                    server.request("POST", "/answer", body=json.dumps(
                        {"revision": json.loads(data)["revision"], "key": key, "value": value}))
            driver.refresh()
            wait_for("the form", lambda: page.revision() > 1)
            page.slow_replies(400)
            before = page.revision()
            for step in steps:
                if step[0] == "click":
                    box = driver.find_element(By.NAME, step[1])
                    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", box)
                    box.click()
                elif step[0] == "type":
                    driver.switch_to.active_element.send_keys(step[1])
                elif step[0] == "tab":
                    driver.switch_to.active_element.send_keys(Keys.TAB)
                elif step[0] == "enter":
                    driver.switch_to.active_element.send_keys(Keys.ENTER)
                elif step[0] == "radio":
                    radio = driver.find_element(
                        By.CSS_SELECTOR, 'input[name="%s"][value="%s"]' % (step[1], step[2]))
                    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", radio)
                    radio.click()
                elif step[0] == "reply":
                    wait_for("the replies", lambda: page.revision() >= before + step[1])
                    time.sleep(0.1)
                elif step[0] == "focus":
                    wait_for("the replies", lambda: page.revision() >= before + step[2])
                    time.sleep(0.1)
                    check(name + ": the focus stays where the person put it",
                          page.active() == step[1], str(page.active()))
            wait_for("every change", lambda: page.revision() >= before + len(want))
            r, data = server.request("GET", "/form")
            held = {q["key"]: q["answer"] for q in json.loads(data)["questions"]}
            check(name + ": the server holds each text as typed in its box",
                  all(held.get(k) == v for k, v in want.items()), str(
                      {k: held.get(k) for k in want}))
            shown = {k: (page.value(k) if driver.find_element(By.NAME, k).get_attribute("type")
                         == "text" else
                         driver.find_element(By.CSS_SELECTOR, 'input[name="%s"]:checked' % k)
                         .get_attribute("value")) for k in want}
            check(name + ": the page shows each where it was typed", shown == want, str(shown))
        finally:
            server.stop()
            shutil.rmtree(folder)


def steps_move_the_focus(driver):
    """The typical file as a person fills it in: radios clicked, text typed
    into the box that has the focus. Each step moves the focus on to the
    next question, scrolled into view above the Save bar, so no box needs a
    click; the arrow keys move among a radio's choices without moving on.
    The interactions it takes are printed."""
    folder = data_folder()
    server = Server(folder)
    try:
        page = Page(driver, server)
        clicks = typed = 0
        unreached = []
        for key, value in typical_answers():
            before = page.revision()
            controls = wait_for("a control named " + key, lambda: driver.find_elements(By.NAME, key))
            if controls[0].get_attribute("type") == "radio":
                radio = [c for c in controls if c.get_attribute("value") == value.strip()][0]
                if radio.is_selected():
                    continue
                if not page.above_bar(key):
                    driver.execute_script("arguments[0].scrollIntoView({block: 'nearest'})", radio)
                radio.click()
                clicks += 1
            else:
                if page.active() != key or not page.above_bar(key):
                    unreached.append(key)
                    driver.execute_script("arguments[0].scrollIntoView({block: 'nearest'})",
                                          controls[0])
                    controls[0].click()
                    clicks += 1
                controls[0].send_keys(value, Keys.ENTER)
                typed += 1
            wait_for("the change to " + key, lambda: page.revision() > before)
        check("every text box is reached, in view, by the step before it", not unreached,
              str(unreached))
        wait_for("the focus on Save once every question has an answer",
                 lambda: driver.switch_to.active_element.get_attribute("id") == "save")
        said = page.save()
        clicks += 1
        check("the typical file saved by steps alone", said.startswith("Saved"), said)
        print("interactions for the typical file: %d (%d clicks, %d boxes typed)"
              % (clicks + typed, clicks, typed))

        # The arrow keys choose among a radio's values, and stay there.
        radio = driver.find_element(By.CSS_SELECTOR, 'input[name="method"]:checked')
        before = page.revision()
        radio.send_keys(Keys.ARROW_UP)
        wait_for("the arrowed choice", lambda: page.revision() > before)
        check("an arrow key changes the choice and keeps the focus in its group",
              page.active() == "method"
              and driver.switch_to.active_element.get_attribute("value") == "4",
              "%s %s" % (page.active(), driver.switch_to.active_element.get_attribute("value")))
        before = page.revision()
        driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN)
        wait_for("the arrowed choice", lambda: page.revision() > before)
        check("back with the other arrow, still in the group", page.active() == "method")
    finally:
        server.stop()
        shutil.rmtree(folder)


def server_gone(driver):
    """A server that stops is said: within seconds while the page is open,
    and at the person's next change and Save."""
    folder = data_folder()
    server = Server(folder)
    try:
        page = Page(driver, server)
        page.set("save_file", "opts.txt")
        server.stop()
        said = wait_for("the page to see the server gone",
                        lambda: "no longer served" in page.status() and page.status(), 15)
        check("a server gone is said without an action", "not recorded" in said, said)
        page.shot("form-gone")
        box = driver.find_element(By.NAME, "ndatatypes")
        box.click()
        driver.execute_script("document.getElementById('status').replaceChildren()")
        box.send_keys("2", Keys.ENTER)
        said = wait_for("the change's failure", lambda: page.status())
        check("a change after the server stopped says it was not recorded",
              said.startswith("The form is no longer served: this change was not recorded"), said)
        said = page.save()
        check("Save after the server stopped says nothing was saved",
              said.startswith("The form is no longer served: nothing was saved"), said)
    finally:
        server.stop()
        shutil.rmtree(folder)


def reload_keeps_typing(driver):
    """Text typed and not yet sent is back in its box after a reload."""
    folder = data_folder()
    server = Server(folder)
    try:
        page = Page(driver, server)
        box = driver.switch_to.active_element
        box.send_keys("draft.txt")
        driver.refresh()
        wait_for("the form again", lambda: page.revision() > 0)
        wait_for("the text typed", lambda: page.value("save_file") == "draft.txt", 10)
        r, data = server.request("GET", "/form")
        held = json.loads(data)["questions"][0]["answer"]
        check("text typed before a reload is back in its box, sent or said not yet sent",
              held == "draft.txt" or "not yet sent" in page.status(), page.status())
        driver.find_element(By.NAME, "save_file").send_keys(Keys.ENTER)
        wait_for("the answer", lambda: json.loads(server.request("GET", "/form")[1])
                 ["questions"][0]["answer"] == "draft.txt")
    finally:
        server.stop()
        shutil.rmtree(folder)


def two_tabs(driver):
    """Two tabs on one form: a change to another answer merges; a change to
    the same answer made on an older view is refused and said."""
    folder = data_folder()
    server = Server(folder)
    first = driver.current_window_handle
    try:
        one = Page(driver, server)
        # This tab's poll sees nothing new: what it learns comes with the
        # replies to its own changes.
        driver.execute_script(
            "const f = window.fetch; window.fetch = (p, ...a) => p === 'revision'"
            " ? Promise.resolve(new Response(JSON.stringify({revision: Number("
            "document.getElementById('form').dataset.revision)}))) : f(p, ...a);")
        driver.switch_to.new_window("tab")
        second = driver.current_window_handle
        two = Page(driver, server)
        two.set("save_file", "other.txt")
        driver.switch_to.window(first)
        one.set("ndatatypes", "2")
        r, data = server.request("GET", "/form")
        held = {q["key"]: q["answer"] for q in json.loads(data)["questions"]}
        check("a change to another answer merges: the server holds both",
              held["save_file"] == "other.txt" and held["ndatatypes"] == "2", str(held)[:300])
        check("... and this tab shows the other's answer, at the server's revision",
              one.value("save_file") == "other.txt"
              and one.revision() == json.loads(data)["revision"] and one.status() == "",
              "%r %r" % (one.value("save_file"), one.status()))

        driver.switch_to.window(second)
        two.set("ndatatypes", "3")
        driver.switch_to.window(first)
        before = one.revision()
        box = driver.find_element(By.NAME, "ndatatypes")
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", box)
        box.click()
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys("1", Keys.ENTER)
        said = wait_for("the refusal", lambda: "another tab" in one.status() and one.status())
        r, data = server.request("GET", "/form")
        held = {q["key"]: q["answer"] for q in json.loads(data)["questions"]}
        check("the same answer changed on an older view is refused and said",
              said.startswith("Changed in another tab: \u201cEnter number of different data types:"
                              "\u201d is now \u201c3\u201d; this tab's \u201c1\u201d was not recorded")
              and held["ndatatypes"] == "3" and one.revision() > before, said)
        check("... and this tab's text stays in its box", one.value("ndatatypes") == "1")
        one.shot("form-other-tab", "ndatatypes")
        time.sleep(0.5)
        check("the word stays until the person moves on", "another tab" in one.status())
        box.send_keys(Keys.ENTER)
        wait_for("the change sent again", lambda: one.status() == "")
        r, data = server.request("GET", "/form")
        held = {q["key"]: q["answer"] for q in json.loads(data)["questions"]}
        check("sent again, it is taken", held["ndatatypes"] == "1", held["ndatatypes"])

        # A tab that polls shows another tab's change within seconds.
        driver.switch_to.window(second)
        wait_for("the other tab to show it", lambda: two.value("ndatatypes") == "1", 15)
        driver.close()
        driver.switch_to.window(first)
    finally:
        server.stop()
        shutil.rmtree(folder)


def names_as_typed(driver):
    """A data file's name typed as the person types it (a folder, a blank, a
    path from the root, already quoted) saves the file of the piped run given
    it quoted."""
    folder = data_folder()
    real = os.path.realpath(folder)
    os.makedirs(os.path.join(folder, "data"))
    os.makedirs(os.path.join(folder, "my data"))
    for name in ("data/bed.txt", "my data/bed file.txt"):
        with open(os.path.join(folder, name), "w") as f:
            f.write("0 0\n")
    answers = typical_answers()
    at = [k for k, _ in answers].index("bed_data_file")

    def piped(quoted):
        lines = [v for _, v in answers]
        lines[at] = quoted
        subprocess.run([WIZARD], input="\n".join(lines) + "\n", cwd=folder, text=True,
                       capture_output=True, check=True)
        return read(os.path.join(folder, "options.txt"))

    cases = [("data/bed.txt", "'data/bed.txt'"),
             ("my data/bed file.txt", "'my data/bed file.txt'"),
             (real + "/data/bed.txt", "'" + real + "/data/bed.txt'"),
             ("'data/bed.txt'", "'data/bed.txt'")]
    wanted = {typed: piped(quoted) for typed, quoted in cases}
    os.remove(os.path.join(folder, "options.txt"))
    server = Server(folder)
    try:
        page = Page(driver, server)
        for key, value in answers:
            page.set(key, value)
        for typed, quoted in cases:
            page.set("bed_data_file", typed)
            box = page.box("bed_data_file")
            check("%s: taken, and its file found" % typed,
                  "answered" in box.get_attribute("class")
                  and box.find_element(By.CSS_SELECTOR, ".exists").text == "file found",
                  box.text[:300])
            said = page.save()
            check("%s: saved as the piped run given %s" % (typed, quoted),
                  said.startswith("Saved")
                  and read(os.path.join(folder, "options.txt")) == wanted[typed], said)
        page.set("bed_data_file", "data/bed.txt")
        page.shot("form-name-in-folder", "bed_data_file")
    finally:
        server.stop()
    server = Server(folder, "--from", "options.txt")
    try:
        page = Page(driver, server)
        check("a name read from the file is shown as it was typed",
              page.value("bed_data_file") == "data/bed.txt", page.value("bed_data_file"))
    finally:
        server.stop()
        shutil.rmtree(folder)


def narrow_and_axe(driver):
    """At 400 px wide nothing scrolls sideways and every box fits; the list
    of missing answers of a fresh form fits too. axe-core finds no fault,
    there and on the whole form at the usual width."""
    folder = data_folder()
    server = Server(folder)
    found = []

    def axe(state):
        if AXE is None:
            return
        with open(AXE, encoding="utf-8") as f:
            driver.execute_script(f.read())
        result = driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document).then(r => done(r.violations.map(v =>"
            " v.id + ' (' + v.impact + '): ' + v.nodes.length + ' ' + v.nodes[0].target)))")
        found.extend(state + ": " + v for v in result)

    try:
        driver.set_window_size(400, 800)
        page = Page(driver, server)
        said = page.save()
        fits = driver.execute_script(
            "const s = document.getElementById('status');"
            "return [s.scrollWidth <= s.clientWidth,"
            " document.querySelector('.bar').getBoundingClientRect().height / innerHeight,"
            " document.documentElement.scrollWidth <= document.documentElement.clientWidth,"
            " s.querySelectorAll('a').length]")
        check("a fresh form's missing answers fit at 400 px, the Save bar under 30% of it",
              said.startswith("Not saved") and fits[0] and fits[1] < 0.3 and fits[2]
              and fits[3] > 10, str(fits))
        page.shot("form-narrow-missing")
        axe("400 px, missing answers listed")
        for key, value in typical_answers():
            page.set(key, value)
        page.set("nmodels", "1OOOO")
        widths = driver.execute_script(
            "return [document.documentElement.scrollWidth, document.documentElement.clientWidth,"
            " Math.max(...[...document.querySelectorAll('input, pre, .bar')]"
            ".map(e => e.getBoundingClientRect().right))]")
        check("no sideways scroll at 400 px, and every box fits",
              widths[0] <= widths[1] and widths[2] <= widths[1], str(widths))
        page.shot("form-narrow", "nmodels")
        axe("400 px, a refused answer")
        driver.set_window_size(1200, 900)
        axe("1200 px")
        if AXE is None:
            print("axe-core not given (--axe): accessibility not checked")
        else:
            check("axe-core finds no violation", not found, "; ".join(found))
    finally:
        driver.set_window_size(1200, 900)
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
        stopped_file(driver)
        typing_while_replies_fly(driver)
        steps_move_the_focus(driver)
        server_gone(driver)
        reload_keeps_typing(driver)
        two_tabs(driver)
        names_as_typed(driver)
        narrow_and_axe(driver)
    finally:
        driver.quit()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
