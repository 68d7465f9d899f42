#!/usr/bin/python3
"""Seeds for fuzz_web: requests to the form's server with fuzz_web.cpp's
port and token. The typical run's answers set one after another (and
saved, or downloaded), the page, the state and the revision asked for,
changes from an older tab, and requests of each kind the server refuses.

Usage: web_seeds.py ANSWERS OUTDIR  (ANSWERS: full-typical's answers)"""

import json
import sys

answers_file, out = sys.argv[1], sys.argv[2]
host, token, origin = "127.0.0.1:8123", "00112233445566778899aabbccddeeff", "http://127.0.0.1:8123"
# The typical run's keys, in the order its answers come.
keys = ("save_file ndatatypes datalist bed_data_file has_growth dip_data_file tiptosolve "
        "constrain_initial_tip faulttype nangles nphi npovers backlimb_fold_type tipy_above_bend "
        "phi_le_ramp let_trishear_intersect_axes final_tip_in_upper_segment limit_fault_x_pts "
        "fault_concave_up constrain_backlimb_syncline parameter_file method nmodels init_mod_rand "
        "init_model begin_adapt fittype known_dip_regdip beds_age_order resulttype fit_sigma "
        "propagate diff_sigma_bed sigma_xy_diff one_sigma_bed sigma_dip use_sigma_restored_dip "
        "errs_file_name").split()
with open(answers_file, encoding="utf-8") as f:
    values = f.read().splitlines()


def request(method, path, body=None, extra="", token_header=True, from_origin=origin):
    r = "%s %s HTTP/1.1\r\nHost: %s\r\n" % (method, path, host)
    if token_header:
        r += "Trishear-Options-Token: %s\r\n" % token
    if body is not None:
        r += ("Origin: %s\r\nSec-Fetch-Site: same-origin\r\nContent-Type: application/json\r\n"
              "Content-Length: %d\r\n" % (from_origin, len(body.encode())))
    return r + extra + "\r\n" + (body or "")


def change(revision, key, value):
    return request("POST", "/answer",
                   json.dumps({"revision": revision, "key": key, "value": value}))


typical = "".join(change(i + 1, k, v) for i, (k, v) in enumerate(zip(keys, values)))
chunks = ['{"revision": 1, "', 'key": "save_file", "value": "', 'a.txt"}']
seeds = {
    "typical-saved": typical + request("POST", "/save", json.dumps({"revision": len(keys) + 1})),
    "typical-downloaded": typical + request("GET", "/answers.txt?token=" + token,
                                            token_header=False),
    "page": request("GET", "/?token=" + token, token_header=False),
    "form": request("GET", "/form") + request("HEAD", "/form"),
    # Two tabs: changes made on an older revision, merged or refused, and the poll.
    "two-tabs": request("GET", "/form") + change(1, "save_file", "a.txt")
    + change(1, "ndatatypes", "1") + change(1, "save_file", "b.txt") + request("GET", "/revision"),
    "refused-answers": change(1, "save_file", "'../x.txt'") + change(2, "nmodels", "1OOOO")
    + change(3, "no_such_key", "1") + change(9, "save_file", "a.txt"),
    "chunked": request("POST", "/answer", None,
                       "Origin: %s\r\nContent-Type: application/json\r\n"
                       "Transfer-Encoding: chunked\r\n" % origin)
    + "".join("%x\r\n%s\r\n" % (len(c), c) for c in chunks) + "0\r\n\r\n",
    "other-origin": request("POST", "/answer", json.dumps({"revision": 1, "key": "save_file",
                                                          "value": "v"}),
                            from_origin="http://127.0.0.1:9"),
    "two-hosts": request("GET", "/form", None, "Host: evil.example\r\n"),
    "no-token": request("GET", "/form", token_header=False),
}
for name, text in seeds.items():
    with open("%s/%s" % (out, name), "wb") as f:
        f.write(text.encode())
