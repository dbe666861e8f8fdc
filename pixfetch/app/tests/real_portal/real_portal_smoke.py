#!/usr/bin/python3
"""pixfetch against the real desktop portal stack: Xvfb, a private session bus, and
xdg-desktop-portal with its GTK backend started by D-Bus activation. xdotool drives the GTK file
chooser: it either chooses the two pictures of the Pictures folder and confirms, or cancels.

    real_portal_smoke.py PIXFETCH FIXTURE_DIR choose|cancel [--screenshots DIR]

Everything it starts (X server, bus, the portals the bus activated, pixfetch) is stopped again
at the end, also on failure. Exit status 0 on success, 1 with a message on stderr otherwise.
"""
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
WINDOW_TIMEOUT_S = 20
RUN_TIMEOUT_S = 20


class SmokeFailure(Exception):
    pass


def become_subreaper():
    # The bus daemonises what it activates; as subreaper we inherit and can reap those.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def write_bus_config(directory):
    path = os.path.join(directory, "bus.conf")
    with open(path, "w") as config:
        config.write("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <servicedir>/usr/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""" % directory)
    return path


def first_line(process, what, timeout_s=10):
    import selectors
    selector = selectors.DefaultSelector()
    selector.register(process.stdout, selectors.EVENT_READ)
    if not selector.select(timeout_s):
        raise SmokeFailure("%s did not start within %d s" % (what, timeout_s))
    line = process.stdout.readline().strip()
    if not line:
        raise SmokeFailure("%s ended before it was ready" % what)
    return line


def xdotool(environment, *arguments, timeout_s=10):
    result = subprocess.run(["xdotool", *arguments], env=environment, capture_output=True,
                            text=True, timeout=timeout_s)
    if result.returncode != 0:
        raise SmokeFailure("xdotool %s failed: %s" % (" ".join(arguments), result.stderr.strip()))
    return result.stdout.strip()


def find_dialog(environment):
    try:
        found = xdotool(environment, "search", "--sync", "--onlyvisible", "--name", "^Photos$",
                        timeout_s=WINDOW_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        raise SmokeFailure("no \"Photos\" file chooser window within %d s: the portal stack did "
                           "not come up (xdg-desktop-portal, xdg-desktop-portal-gtk)"
                           % WINDOW_TIMEOUT_S)
    return found.splitlines()[0]


def bus_peer_pids(environment):
    """Process ids of every connection on our private bus."""
    listing = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
         "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames"],
        env=environment, capture_output=True, text=True, timeout=5)
    pids = set()
    for name in listing.stdout.replace("(", " ").replace(")", " ").replace("[", " ") \
            .replace("]", " ").replace(",", " ").split():
        name = name.strip("'")
        if not name.startswith(":"):
            continue
        answer = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
             "/org/freedesktop/DBus", "--method",
             "org.freedesktop.DBus.GetConnectionUnixProcessID", name],
            env=environment, capture_output=True, text=True, timeout=5)
        digits = "".join(c for c in answer.stdout if c.isdigit())
        if answer.returncode == 0 and digits:
            pids.add(int(digits))
    pids.discard(os.getpid())
    return pids


def our_children():
    children = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid():
            children.add(int(entry))
    return children


def stop(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def reap_everything(deadline_s=5):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            time.sleep(0.05)
    for pid in our_children():
        os.kill(pid, signal.SIGKILL)
    while True:
        try:
            os.waitpid(-1, 0)
        except ChildProcessError:
            return


def screenshot(environment, directory, name):
    if directory:
        subprocess.run(["import", "-window", "root", os.path.join(directory, name + ".png")],
                       env=environment, timeout=10)


def choose_both_pictures(environment, window, pictures, screenshots):
    # The GTK backend does not open in current_folder for OpenFile: type the folder instead.
    xdotool(environment, "windowfocus", "--sync", window)
    xdotool(environment, "key", "--clearmodifiers", "ctrl+l")
    xdotool(environment, "type", "--delay", "15", pictures + "/")
    # The entry completes as it is typed and the folder loads asynchronously; xdotool cannot
    # see either, so each gets a short moment.
    time.sleep(0.5)
    xdotool(environment, "key", "Return")
    time.sleep(1.0)
    screenshot(environment, screenshots, "1-folder")
    xdotool(environment, "key", "ctrl+a")
    screenshot(environment, screenshots, "2-selected")
    xdotool(environment, "key", "Return")


def check_result(document, mode, pictures_expected):
    try:
        result = json.loads(document)
    except ValueError:
        raise SmokeFailure("pixfetch printed no document: %r" % document)
    if mode == "cancel":
        if document != '{"ok":false,"code":"cancelled-picker","pictures":[]}\n':
            raise SmokeFailure("expected the cancel document, got %r" % document)
        return
    if not result.get("ok") or len(result.get("pictures", [])) != pictures_expected:
        raise SmokeFailure("expected %d exported pictures, got %r" % (pictures_expected, document))
    for picture in result["pictures"]:
        if not os.path.isfile(picture["path"]):
            raise SmokeFailure("exported file missing: %s" % picture["path"])
    widths = sorted(picture["widthPx"] for picture in result["pictures"])
    if widths != [32, 40]:
        raise SmokeFailure("expected the 32 and 40 pixel wide pictures, got %r" % widths)


def main():
    pixfetch, fixtures, mode = sys.argv[1:4]
    screenshots = sys.argv[5] if len(sys.argv) > 5 and sys.argv[4] == "--screenshots" else None
    for tool in ("Xvfb", "dbus-daemon", "xdotool", "gdbus", "/usr/libexec/xdg-desktop-portal",
                 "/usr/libexec/xdg-desktop-portal-gtk"):
        if not shutil.which(tool):
            raise SmokeFailure("%s is not installed (scripts/setup.sh installs it)" % tool)
    become_subreaper()
    work = tempfile.mkdtemp(prefix="pixfetch-real-portal-")
    started = []
    environment = {}
    try:
        runtime = os.path.join(work, "runtime")
        home = os.path.join(work, "home")
        pictures = os.path.join(home, "Pictures")
        os.makedirs(runtime, mode=0o700)
        os.chmod(runtime, 0o700)
        os.makedirs(pictures)
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_PICTURES_DIR="%s"\n' % pictures)
        shutil.copy(os.path.join(fixtures, "red.png"), pictures)
        shutil.copy(os.path.join(fixtures, "blue.jpg"), pictures)

        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_CURRENT_DESKTOP": "GNOME",
            "TMPDIR": work,
            "LANG": "C.UTF-8",
            # No accessibility bus and no dconf: nothing more to start and stop.
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
            "GSETTINGS_BACKEND": "memory",
        }
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, env=environment, text=True)
        started.append(xvfb)
        environment["DISPLAY"] = ":" + first_line(xvfb, "Xvfb")

        # Activated services inherit the bus's environment, so it is complete before the bus.
        bus = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1",
                                "--config-file=" + write_bus_config(runtime)],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=environment, text=True)
        started.append(bus)
        environment["DBUS_SESSION_BUS_ADDRESS"] = first_line(bus, "dbus-daemon")

        run = subprocess.Popen([pixfetch], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=environment)
        started.append(run)
        try:
            window = find_dialog(environment)
            screenshot(environment, screenshots, "0-dialog")
            if mode == "choose":
                choose_both_pictures(environment, window, pictures, screenshots)
            else:
                xdotool(environment, "windowfocus", "--sync", window)
                xdotool(environment, "key", "Escape")
            output, errors = run.communicate(timeout=RUN_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            screenshot(environment, screenshots, "9-stuck")
            raise SmokeFailure("pixfetch did not finish within %d s after the dialog was driven"
                               % RUN_TIMEOUT_S)
        if run.returncode != 0 or errors:
            raise SmokeFailure("pixfetch ended with status %d, stderr %r" % (run.returncode, errors))
        check_result(output.decode(), mode, 2)
        print("real portal %s: %s" % (mode, output.decode().strip()))
    finally:
        if environment.get("DBUS_SESSION_BUS_ADDRESS"):
            try:
                stop(bus_peer_pids(environment))
            except (OSError, subprocess.SubprocessError):
                pass
        stop(process.pid for process in reversed(started) if process.poll() is None)
        reap_everything()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except SmokeFailure as failure:
        print("real portal smoke test: %s" % failure, file=sys.stderr)
        sys.exit(1)
