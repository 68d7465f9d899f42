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

# Under the address sanitizer memory and time are the sanitizer's: the bounds
# on the server's peak memory and on how fast it stops hold for a plain build.
with open(os.path.join(BUILD, "trishear-options-web"), "rb") as _program:
    SANITIZED = b"__asan_init" in _program.read()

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
        self.note = self.proc.stdout.readline()

    def stop(self, sig=signal.SIGTERM):
        """Ends it; its exit status and what it said."""
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        out, err = self.proc.communicate(timeout=LIMIT)
        return self.proc.returncode, out, err

    def peak_kib(self):
        """The server's peak resident memory so far."""
        with open("/proc/%d/status" % self.proc.pid) as f:
            return int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1))

    def request(self, method, path, host=None, token=True, body=None, headers=None):
        """A request as the form's page makes it: the token in its header, a
        change from the page's origin as JSON."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=LIMIT)
        h = {"Host": host or "127.0.0.1:%d" % self.port}
        if token:
            h["Trishear-Options-Token"] = self.token
        if body is not None:
            h["Content-Type"] = "application/json"
            h["Origin"] = "http://127.0.0.1:%d" % self.port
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

        # A file that is not an options file is never written over; another
        # options file is described and confirmed.
        page.set("nmodels", "100000")
        with open(os.path.join(folder, "options.txt"), "w") as f:
            f.write("some notes\n")
        said = page.save()
        overwrite = driver.find_element(By.ID, "overwrite")
        cancel = driver.find_element(By.ID, "cancel")
        check("Save over a file that is not an options file refuses, offering no Overwrite",
              "not an options file" in said and not overwrite.is_displayed()
              and not cancel.is_displayed()
              and read(os.path.join(folder, "options.txt")) == b"some notes\n", said)
        other = fixture_bytes("method-7-random", "options")
        with open(os.path.join(folder, "options.txt"), "wb") as f:
            f.write(other)
        said = page.save()
        check("Save over another options file asks first, with a Cancel",
              "Overwrite" in said and overwrite.is_displayed() and cancel.is_displayed()
              and read(os.path.join(folder, "options.txt")) == other, said)
        page.shot("form-overwrite")
        said = page.save("cancel")
        check("Cancel leaves the file and hides the question",
              said.startswith("Not saved") and not overwrite.is_displayed()
              and not cancel.is_displayed()
              and read(os.path.join(folder, "options.txt")) == other, said)
        page.save()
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
        href = driver.find_element(By.LINK_TEXT, "Download answers").get_attribute("href")
        check("the page links to it by that label, with the token in its address",
              href.endswith("/answers.txt?token=" + server.token), href)

        # Unsaved answers outlive SIGTERM.
        page.set("nmodels", "5000")
        status, out, err = server.stop()
        m = re.search(r"are in (\S+)\. ", out)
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
            fetch("form", {headers: tokenHeader, credentials: "omit"}).then(r => r.json()).then(state => {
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
        for name, method, path, host, token in [
            ("no token", "GET", "/", None, False),
            ("no token for the state", "GET", "/form", None, False),
            ("no token for a change", "POST", "/answer", None, False),
            ("a wrong token", "GET", "/?token=" + "0" * 32, None, False),
            ("a foreign host", "GET", "/form", "evil.example:%d" % port, True),
            ("a foreign host with the token", "GET", "/?token=" + server.token,
             "evil.example:%d" % port, False),
            ("another port's name", "GET", "/form", "127.0.0.1:%d" % (port + 1), True),
            ("localhost, which may name another address", "GET", "/form",
             "localhost:%d" % port, True),
        ]:
            r, _ = server.request(method, path, host=host, token=token,
                                  body="{}" if method == "POST" else None)
            check("403 for " + name, r.status == 403, str(r.status))
        check("the start says only 127.0.0.1 is served", "not localhost" in server.note,
              server.note)
        r, body = server.request("GET", "/form", host="localhost:%d" % port)
        check("localhost is told the address served",
              b"http://127.0.0.1:%d/" % port in body, body.decode())
        try:
            socket.create_connection(("::1", port), timeout=LIMIT).close()
            check("nothing listens on ::1", False)
        except OSError:
            check("nothing listens on ::1", True)
        r, body = server.request("GET", "/?token=" + server.token, token=False)
        csp = r.getheader("Content-Security-Policy") or ""
        check("the page is served by the token in its address, with its guarding headers",
              r.status == 200 and r.getheader("Set-Cookie") is None
              and "frame-ancestors 'none'" in csp and "'nonce-" in csp
              and r.getheader("Referrer-Policy") == "no-referrer"
              and r.getheader("X-Content-Type-Options") == "nosniff", str(r.headers))
        r2, _ = server.request("GET", "/?token=" + server.token, token=False)
        check("each page has a nonce of its own",
              (r2.getheader("Content-Security-Policy") or "") != csp)
        r, body = server.request("GET", "//evil.example/x?token=" + server.token, token=False)
        check("an address that looks like another site's stays on this one",
              r.status == 404 and r.getheader("Location") is None, str(r.headers))
        r, _ = server.request("GET", "/answer")
        check("a change is POST only", r.status in (404, 405), str(r.status))
        r, body = server.request("POST", "/answer",
                                 body='{"revision": 999, "key": "method", "value": "1"}')
        check("a change made on a stale revision is refused with 409", r.status == 409,
              str(r.status))
        r, body = server.request("POST", "/save", body='{"revision": 999, "overwrite": true}')
        check("a save from a stale page is refused with 409", r.status == 409, str(r.status))
        r, body = server.request("POST", "/answer",
                                 body='{"revision": 1, "key": "no_such_key", "value": "1"}')
        check("an answer for a key the form does not ask is refused",
              r.status == 422 and json.loads(server.request("GET", "/form")[1])["revision"] == 1,
              "%d %r" % (r.status, body))
        r, body = server.request("POST", "/answer", body="x",
                                 headers={"Content-Length": str(1 << 30)})
        check("a body past the bound is refused, saying so",
              r.status == 413 and b"MiB" in body, "%d %r" % (r.status, body))
    finally:
        server.stop()
        shutil.rmtree(folder)


class OtherSite:
    """A page on another port of 127.0.0.1 (same-site for a browser), served
    by a server that notes every request it gets."""

    def __init__(self, page):
        import http.server
        import threading
        seen = self.seen = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                seen.append((self.path, str(self.headers)))
                data = page.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def other_origin(driver):
    """Another local page, open in the same browser as the form, tries what
    a page can: requests that need no preflight (text/plain, a form post),
    with credentials, for every revision up to 40, and a save with
    Overwrite. Nothing changes, nothing is written, and its server sees no
    token."""
    folder = data_folder()
    victim = os.path.join(os.path.dirname(folder), os.path.basename(folder) + "-victim.txt")
    with open(victim, "w") as f:
        f.write("keep me\n")
    server = Server(folder)
    target = "http://127.0.0.1:%d" % server.port
    attack = """<!DOCTYPE html><html><body><form id="f" method="POST"
      action="%(t)s/answer" enctype="text/plain" target="sink">
      <input name='{"revision": 1, "key": "save_file", "value": "x", "pad": "' value='"}'>
      </form><iframe name="sink"></iframe><script>
      (async () => {
        const tries = [];
        const body = r => JSON.stringify({revision: r, key: "save_file", value: "'../%(v)s'"});
        for (let r = 1; r <= 40; ++r)
          for (const credentials of ["include", "omit"]) {
            tries.push(fetch("%(t)s/answer", {method: "POST", mode: "no-cors", credentials,
                headers: {"Content-Type": "text/plain"}, body: body(r)}).catch(() => 0));
            tries.push(fetch("%(t)s/save", {method: "POST", mode: "no-cors", credentials,
                headers: {"Content-Type": "text/plain"},
                body: JSON.stringify({revision: r, overwrite: true})}).catch(() => 0));
          }
        tries.push(fetch("%(t)s/answer", {method: "POST", mode: "cors",
            headers: {"Content-Type": "application/json"}, body: body(1)}).catch(() => 0));
        await Promise.all(tries);
        document.getElementById("f").submit();
        setTimeout(() => { document.title = "done"; }, 500);
      })();
    </script></body></html>""" % {"t": target, "v": os.path.basename(victim)}
    other = OtherSite(attack)
    try:
        page = Page(driver, server)
        page.shot("form-before-another-page")
        driver.get("http://127.0.0.1:%d/attack.html" % other.port)
        wait_for("the other page's requests", lambda: driver.title == "done")
        # Back on the form and in the other page again: whatever the browser
        # keeps for 127.0.0.1, the other server never gets the token.
        driver.get(server.address)
        wait_for("the form again", lambda: page.revision() > 0)
        driver.get("http://127.0.0.1:%d/again.html" % other.port)
        r, data = server.request("GET", "/form")
        state = json.loads(data)
        check("another origin's page changes nothing",
              state["revision"] == 1 and state["questions"][0]["answer"] == "",
              str(state["revision"]) + " " + state["questions"][0]["answer"])
        check("another origin's page writes nothing",
              read(victim) == b"keep me\n" and not [n for n in os.listdir(folder)
                                                    if n.startswith("x")])
        leaked = [path for path, headers in other.seen if server.token in path + headers]
        check("the other page's server receives no token",
              len(other.seen) >= 2 and not leaked, str(other.seen))
    finally:
        other.close()
        server.stop()
        shutil.rmtree(folder)
        os.remove(victim)


def held_clients(driver):
    """Clients without the token that hold connections open: 40 that say
    nothing, 8 that send a header line every 2 s. The page's own request is
    answered and the page loads beside them; a stop ends the server at once,
    its unsaved answers written."""
    folder = data_folder()
    server = Server(folder)
    idle, slow = [], []
    try:
        for _ in range(40):
            idle.append(socket.create_connection(("127.0.0.1", server.port), timeout=LIMIT))
        for _ in range(8):
            s = socket.create_connection(("127.0.0.1", server.port), timeout=LIMIT)
            s.sendall(b"GET /form HTTP/1.1\r\n")
            slow.append(s)
        started = time.monotonic()
        r, _ = server.request("GET", "/form")
        check("the page's own request is answered beside idle and slow clients",
              r.status == 200 and time.monotonic() - started < 10,
              "%d after %.1f s" % (r.status, time.monotonic() - started))
        page = Page(driver, server)
        page.set("save_file", "held.txt")
        end = time.monotonic() + 6
        while time.monotonic() < end:  # the slow ones go on, as an attacker's would
            for s in slow:
                try:
                    s.sendall(b"X-Slow: 1\r\n")
                except OSError:
                    pass
            time.sleep(2)
        page.set("ndatatypes", "1")
        # The idle and slow clients are closed by the server's deadlines.
        closed = 0
        for s in idle + slow:
            try:
                s.settimeout(LIMIT)
                closed += s.recv(1) == b""
            except OSError:
                closed += 1
        check("idle and slow clients are closed", closed == 48, "%d of 48" % closed)
        for _ in range(20):
            idle.append(socket.create_connection(("127.0.0.1", server.port), timeout=LIMIT))
        started = time.monotonic()
        status, out, err = server.stop()
        took = time.monotonic() - started
        check("a stop ends the server at once with connections open",
              status == 0 and took < 5, "%d after %.1f s: %s %s" % (status, took, out, err))
        m = re.search(r"are in (\S+)\. ", out)
        kept = read(os.path.join(folder, m.group(1))) if m else b""
        check("the stop wrote the answers not yet saved",
              b"held.txt ! save_file" in kept and b"\n1 ! ndatatypes" in kept, out)
    finally:
        for s in idle + slow:
            s.close()
        server.stop()
        shutil.rmtree(folder)


def floods():
    """A header flood without the token, on two connections at once, and a
    chunked body past the bound with it: refused, and the server's memory
    stays small."""
    folder = data_folder()
    server = Server(folder)
    try:
        import threading

        def flood(results):
            s = socket.create_connection(("127.0.0.1", server.port), timeout=LIMIT)
            line = b"X-Flood: 1\r\n" * 100000
            sent = 0
            try:
                s.sendall(b"GET /form HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % server.port)
                for _ in range(40):  # 4,000,000 headers
                    s.sendall(line)
                    sent += 1
            except OSError:
                pass
            try:
                results.append((sent, s.recv(200)))
            except OSError as e:
                results.append((sent, str(e).encode()))
            s.close()

        results = []
        threads = [threading.Thread(target=flood, args=(results,)) for _ in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(LIMIT)
        check("a flood of headers is refused before it is whole",
              len(results) == 2 and all(sent < 40 for sent, _ in results), str(results))
        check("refused as too large, where a reply gets through",
              all(b"431" in said or not said.startswith(b"HTTP") for _, said in results),
              str(results))

        s = socket.create_connection(("127.0.0.1", server.port), timeout=LIMIT)
        s.sendall(b"POST /answer HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nTrishear-Options-Token: %s\r\n"
                  b"Origin: http://127.0.0.1:%d\r\nContent-Type: application/json\r\n"
                  b"Transfer-Encoding: chunked\r\n\r\n"
                  % (server.port, server.token.encode(), server.port))
        piece = b"%x\r\n%s\r\n" % (1 << 20, b" " * (1 << 20))
        sent = 0
        try:
            for _ in range(200):  # 200 MiB
                s.sendall(piece)
                sent += 1
            s.sendall(b"0\r\n\r\n")
        except OSError:
            pass
        s.close()
        check("a chunked body past the bound is refused before it is whole", sent < 200,
              "%d MiB taken" % sent)
        r, _ = server.request("GET", "/form")
        peak = server.peak_kib()
        check("the server still answers", r.status == 200, str(r.status))
        if not SANITIZED:
            check("its memory stays small under the floods", peak < 150 * 1024, "%d KiB" % peak)
    finally:
        server.stop()
        shutil.rmtree(folder)


def large_count():
    """Method 7's total count of 100,000,000 and 2,000,000,000: every change
    answered as any other, the form never whole without its list, and SIGTERM
    keeps every answer."""
    folder = data_folder("method-7-random")
    server = Server(folder)
    try:
        revision = 1
        server.request("GET", "/form")  # as the page does first

        def post(key, value):
            nonlocal revision
            r, data = server.request("POST", "/answer", body=json.dumps(
                {"revision": revision, "key": key, "value": value}))
            state = json.loads(data)
            revision = state["revision"]
            return state
        for line in fixture_lines("method-7-random", "answers"):
            state = post(state["first_open"] if revision > 1 else "save_file", line)
        state = post("init_mod_rand", "2")
        for count in ("100000000", "2000000000"):
            state = post("nparams_total", count)
            state = post("init_model", "1 2 3")
            keys = [q["key"] for q in state["questions"]]
            check("a count of %s: the list is refused, the rest still shows" % count,
                  not state["complete"] and "errs_file_name" in keys
                  and state["questions"][keys.index("init_model")]["state"] == "refused",
                  str(keys))
        peak = server.peak_kib()
        if not SANITIZED:
            check("a huge count costs only the values given", peak < 150 * 1024, "%d KiB" % peak)
        r, data = server.request("POST", "/save", body=json.dumps({"revision": revision}))
        result = json.loads(data)
        said = result["message"]
        check("such a form is not saved, and lists what is open",
              said.startswith("Not saved")
              and "init_model" in [m["key"] for m in result.get("missing", [])], str(result))
        post("errs_file_name", "results.txt")
        started = time.monotonic()
        status, out, err = server.stop()
        m = re.search(r"are in (\S+)\. ", out)
        kept = read(os.path.join(folder, m.group(1))) if m else b""
        took = time.monotonic() - started
        check("SIGTERM is honoured at once", status == 0 and (SANITIZED or took < 5),
              "status %s after %.1f s: %s" % (status, took, out))
        check("the unsaved answers hold every answer, the later ones too",
              b"2000000000 ! nparams_total" in kept and b"1 2 3 ! init_model" in kept
              and b"results.txt ! errs_file_name" in kept, repr(kept))
    finally:
        server.stop()
        shutil.rmtree(folder)


def stops(driver):
    """Two servers stopped at once in one folder keep their answers apart;
    each stop names the command that reopens them, which does, partial or
    not; a server with nothing answered says so."""
    folder = data_folder()
    try:
        a, b = Server(folder), Server(folder)
        for server, name in ((a, "a.txt"), (b, "b.txt")):
            server.request("GET", "/form")
            r, _ = server.request("POST", "/answer", body=json.dumps(
                {"revision": 1, "key": "save_file", "value": name}))
        a.proc.send_signal(signal.SIGTERM)
        b.proc.send_signal(signal.SIGTERM)
        said = [a.stop(), b.stop()]
        names = [re.search(r"are in (\S+)\. ", out) for _, out, _ in said]
        check("two stops in one folder write two files, both at exit status 0",
              all(status == 0 for status, _, _ in said) and all(names)
              and names[0].group(1) != names[1].group(1), str(said))
        commands = [re.search(r"\n  (/\S+ --web --answers \S+)\n", out) for _, out, _ in said]
        check("each stop names, with the program's path, the command that reopens its answers",
              all(commands) and all(os.path.isabs(c.group(1).split()[0]) for c in commands if c),
              str(said))
        if all(commands):
            reopened = Server(folder, *commands[0].group(1).split()[2:])
            try:
                page = Page(driver, reopened)
                check("the command reopens the partial answers in the form",
                      driver.find_element(By.NAME, "save_file").get_attribute("value") == "a.txt"
                      and page.box("ndatatypes").get_attribute("aria-current") == "step")
            finally:
                status, out, _ = reopened.stop()
            check("reopened answers not yet saved are kept again at the next stop",
                  status == 0 and "are in " in out, out)
        empty = Server(folder)
        status, out, _ = empty.stop()
        check("a stop with nothing answered says so",
              status == 0 and "nothing was answered" in out, out)
    finally:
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
    floods()
    large_count()
    driver = browser()
    try:
        typical_run(driver)
        menus_and_notes(driver)
        stopped_file(driver)
        other_origin(driver)
        held_clients(driver)
        stops(driver)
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
