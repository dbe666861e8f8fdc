#!/usr/bin/python3
"""Time from the start of pixfetch to the OpenFile call reaching the portal, measured against the
fake portal of the tests on a private session bus (the fake cancels at once, so every run ends).

    time_to_open_file.py PIXFETCH [RUNS]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
repository = os.path.dirname(os.path.dirname(here))
portal_tests = os.path.join(repository, "pixfetch", "app", "tests", "portal")


def main():
    pixfetch = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    work = tempfile.mkdtemp(prefix="pixfetch-bench-")
    processes = []
    try:
        services = os.path.join(work, "services")
        os.mkdir(services)
        with open(os.path.join(portal_tests, "session_bus.conf.in")) as template:
            config = template.read().replace("@SOCKET_DIR@", work).replace("@SERVICE_DIR@",
                                                                          services)
        with open(os.path.join(work, "bus.conf"), "w") as out:
            out.write(config)
        bus = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1",
                                "--config-file=" + os.path.join(work, "bus.conf")],
                               stdout=subprocess.PIPE, text=True)
        processes.append(bus)
        environment = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().strip(),
                           TMPDIR=work)
        environment.pop("DISPLAY", None)
        record = os.path.join(work, "request.json")
        portal = subprocess.Popen(["/usr/bin/python3", os.path.join(portal_tests, "fake_portal.py"),
                                   "--record", record, "--response", "1"],
                                  stdout=subprocess.PIPE, env=environment, text=True)
        processes.append(portal)
        if portal.stdout.readline().strip() != "ready":
            sys.exit("the fake portal did not start")

        delays = []
        totals = []
        for _ in range(runs):
            if os.path.exists(record):
                os.remove(record)
            started = time.monotonic()
            subprocess.run([pixfetch], env=environment, stdout=subprocess.DEVNULL, check=True)
            totals.append(time.monotonic() - started)
            with open(record) as answer:
                delays.append(json.load(answer)["received_monotonic"] - started)

        def line(name, values):
            print("%-32s min %.3f s  median %.3f s  max %.3f s  (%d runs)" % (
                name, min(values), statistics.median(values), max(values), len(values)))

        line("start to OpenFile:", delays)
        line("whole cancelled run:", totals)
    finally:
        for process in reversed(processes):
            process.terminate()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)


main()
