"""Tests of the run and set-up scripts a new user starts with: the real scripts, the real display
server and, where the test runs as root, a plain user (nobody) to run them as.
"""

import os
import pwd
import shutil
import socket
import subprocess
import tempfile
import unittest
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[2]
SCRIPTS = REPOSITORY / "scripts"


def as_plain_user():
    """preexec_fn that drops to user nobody when the test runs as root."""
    if os.geteuid() != 0:
        return None
    nobody = pwd.getpwnam("nobody")

    def drop():
        os.setgroups([])
        os.setgid(nobody.pw_gid)
        os.setuid(nobody.pw_uid)
    return drop


class SetupScriptTest(unittest.TestCase):
    def test_plain_user_with_missing_package_is_told_what_to_run_as_root(self):
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o755)
            scripts = Path(folder) / "scripts"
            scripts.mkdir()
            shutil.copy(SCRIPTS / "setup.sh", scripts / "setup.sh")
            (scripts / "packages.txt").write_text("# one present, one missing\nbash\nquorvel-no-such-package\n")
            for path in (scripts, scripts / "setup.sh", scripts / "packages.txt"):
                os.chmod(path, 0o755)
            result = subprocess.run(["bash", str(scripts / "setup.sh")], cwd=folder, capture_output=True,
                                    text=True, timeout=120, preexec_fn=as_plain_user(),
                                    env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": folder})
        self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("missing: quorvel-no-such-package", result.stderr)
        self.assertIn("apt-get install -y --no-install-recommends quorvel-no-such-package", result.stderr)
        self.assertNotIn("bash", result.stderr.split("missing:")[1].splitlines()[0])
        self.assertNotIn("sudo", result.stdout + result.stderr)


class VirtualDisplayTest(unittest.TestCase):
    def test_display_taken_by_another_server_is_left_alone(self):
        # Hold :99 (or find it held already); the script's display must be another, working one.
        holder = None
        if not Path("/tmp/.X11-unix/X99").exists():
            holder = subprocess.Popen(["Xvfb", ":99", "-screen", "0", "320x240x24", "-displayfd", "1"],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.addCleanup(holder.stdout.close)
            self.addCleanup(holder.wait)
            self.addCleanup(holder.terminate)
            self.assertEqual(holder.stdout.readline().strip(), "99", "could not hold display :99")
        script = ("set -euo pipefail; source scripts/virtualdisplay.sh; start_virtual_display; "
                  "echo \"$DISPLAY $virtual_display_pid\"")
        result = subprocess.run(["bash", "-c", script], cwd=REPOSITORY, capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        display, pid = result.stdout.split()
        self.addCleanup(os.kill, int(pid), 15)
        self.assertRegex(display, r"^:\d+$")
        self.assertNotEqual(display, ":99")
        with socket.socket(socket.AF_UNIX) as client:
            client.connect("/tmp/.X11-unix/X" + display[1:])


if __name__ == "__main__":
    unittest.main()
