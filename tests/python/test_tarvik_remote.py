"""The Python client against the real program on the virtual instrument.

Run by CTest with TARVIK_BIN and TARVIK_SIM_BIN naming the programs and the module on
PYTHONPATH. Each run has its own configuration folder and shared-memory prefix.
"""

import os
import subprocess
import tempfile
import threading
import time
import unittest

import tarvik_remote
from tarvik_remote import NotAnswering, NotRunning, Tarvik

PREFIX = f"tarvik-py-{os.getpid()}-"
_processes = []
_folder = None
_commits = None  # the generator uploads the virtual instrument committed, one line each


def _until(done, limit=15.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        result = done()
        if result:
            return result
        time.sleep(0.05)
    return done()


def _status_or_none():
    """Tarvik's status, or None while it does not answer yet."""
    try:
        with Tarvik(PREFIX) as scope:
            return scope.status()
    except (NotRunning, NotAnswering):
        return None


def setUpModule():
    global _folder
    _folder = tempfile.TemporaryDirectory(prefix="tarvik-py-")
    root = _folder.name
    os.makedirs(os.path.join(root, "config/Kandor/Tarvik"))
    os.makedirs(os.path.join(root, "home"))
    with open(os.path.join(root, "config/Kandor/Tarvik/Tarvik.ini"), "wb") as f:
        f.write(b"[Menu]\r\nHWdialog=0\r\n")
    global _commits
    socket, log = os.path.join(root, "sim.sock"), os.path.join(root, "reports.log")
    _commits = os.path.join(root, "generator.txt")
    _processes.append(subprocess.Popen([os.environ["TARVIK_SIM_BIN"], socket, "--no-noise", "--log", log,
                                        "--generator", _commits]))
    if not _until(lambda: os.path.exists(socket)):
        raise RuntimeError("tarvik-sim did not start")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(root, "config"),
               HOME=os.path.join(root, "home"), TARVIK_SHM_PREFIX=PREFIX, TARVIK_PROMPT_ANSWER="yes")
    env.pop("TARVIK_DEVICE", None)
    _processes.append(subprocess.Popen([os.environ["TARVIK_BIN"], "--device", "socket:" + socket], env=env))
    # Start-up is done once the firmware query (code 15), its last report, has gone out.
    if not _until(lambda: os.path.exists(log) and any(r.startswith("0f ") for r in open(log))):
        raise RuntimeError("tarvik did not start up")
    if not _until(_status_or_none):
        raise RuntimeError("tarvik did not answer on its shared memory")


def tearDownModule():
    for p in reversed(_processes):
        p.terminate()
        try:
            p.wait(15)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    for name in ("QuorretData", "ShareDSOData", "FerrowData"):  # left by a killed program
        try:
            os.remove(f"/dev/shm/{PREFIX}{name}")
        except FileNotFoundError:
            pass
    _folder.cleanup()


class Client(unittest.TestCase):
    def setUp(self):
        self.scope = Tarvik(PREFIX, arrays=False)
        self.addCleanup(self.scope.close)

    def test_reads_a_frame_in_volts_after_changing_a_range(self):
        self.assertEqual(self.scope.status()["ch1_range"], "2V")
        self.scope.range(1, "5V")
        self.assertEqual(self.scope.status()["ch1_range"], "5V")
        self.scope.run()
        try:
            frame = self.scope.frame(timeout=20)
        finally:
            self.scope.stop()
            self.scope.range(1, "2V")
        self.assertEqual(frame.full_scale_mv[0], 40000)  # 5 V/div over 8 divisions
        self.assertEqual(frame.sample_rate, 25000)  # 1 ms/div
        self.assertEqual(len(frame.time), 1024)
        self.assertEqual(frame.time[:3], [0.0, 1 / 25000, 2 / 25000])
        self.assertIsInstance(frame.ch1, list)
        # The virtual instrument's 1.5 V sine on 0.5 V, within one level of 5 V/div.
        level = 5.0 / 32
        self.assertAlmostEqual((max(frame.ch1) - min(frame.ch1)) / 2, 1.5, delta=level)
        self.assertAlmostEqual((max(frame.ch1) + min(frame.ch1)) / 2, 0.5, delta=level)
        self.assertEqual(frame.ch1[0], (frame.ch1_codes[0] - frame.zero_level[0]) * 40000 / 256000)

    @unittest.skipUnless(tarvik_remote._numpy_or_none(), "numpy is not installed (python3-numpy)")
    def test_frames_come_as_numpy_arrays_when_numpy_is_there(self):
        import numpy
        with Tarvik(PREFIX) as scope:
            scope.run()
            try:
                frame = scope.frame(timeout=20)
            finally:
                scope.stop()
        for values in (frame.time, frame.ch1, frame.ch2):
            self.assertIsInstance(values, numpy.ndarray)
            self.assertEqual(values.shape, (1024,))
        self.assertAlmostEqual(float(numpy.ptp(frame.ch1)) / 2, 1.5, delta=2.0 / 32)

    def test_named_commands_reach_the_controls(self):
        cases = [
            (lambda s: s.timebase("0.5ms"), "timebase", "0.5ms"),
            (lambda s: s.timebase(2e-3), "timebase", "2ms"),
            (lambda s: s.timebase("1ms"), "timebase", "1ms"),
            (lambda s: s.range(2, 0.1), "ch2_range", "0.1V"),
            (lambda s: s.coupling(2, "gnd"), "ch2_coupling", "GND"),
            (lambda s: s.command(tarvik_remote.CH2_COUPLING, 1), "ch2_coupling", "DC"),
            (lambda s: s.position(1, 10), "ch1_position", 10),
            (lambda s: s.position(1, 0), "ch1_position", 0),
            (lambda s: s.trigger(True), "trigger", "on"),
            (lambda s: s.source(2), "trigger_source", "ch2"),
            (lambda s: s.edge("down"), "trigger_edge", "down"),
            (lambda s: s.level(300), "trigger_level", 254),  # Tarvik limits it
            (lambda s: s.level(127), "trigger_level", 127),
            (lambda s: s.edge(True), "trigger_edge", "up"),
            (lambda s: s.source(1), "trigger_source", "ch1"),
            (lambda s: s.trigger(False), "trigger", "off"),
            (lambda s: s.range(2, "2V"), "ch2_range", "2V"),
        ]
        for act, key, expected in cases:
            act(self.scope)
            self.assertEqual(self.scope.status()[key], expected, key)
        self.scope.hide()
        self.scope.show()

    def test_generator_waveforms_reach_the_instrument(self):
        def last_commit():
            with open(_commits) as f:
                return dict(field.split("=", 1) for field in f.read().splitlines()[-1].split())

        def commits():
            with open(_commits) as f:
                return len(f.read().splitlines())

        # Every action makes exactly the uploads it asks for: none that is switched off again
        # at once, and the same waveform once more after "off" is taken again.
        self.scope.generator_off()  # whatever the tests before left
        cases = [
            (lambda s: s.generator("sine", 1000, 4), "on", 1000.0),
            (lambda s: s.generator_change(1500, 3), "on", 1500.0),
            (lambda s: s.generator_off(), "off", None),
            (lambda s: s.generator_off(), None, None),  # off already: nothing
            (lambda s: s.generator("sine", 1000, 4), "on", 1000.0),  # as taken before the off
            (lambda s: s.generator("square", 2000, 2, 0.5), "on", 2000.0),
            (lambda s: s.generator_off(), "off", None),
            (lambda s: s.generator("square", 2000, 2, 0.5), "on", 2000.0),
            (lambda s: s.generator("triangle", 500, 1), "on", 500.0),
            (lambda s: s.generator_sweep(100, 10000, 10, 2), "on", None),
            (lambda s: s.generator_lib("sawtooth.lib", 250, 2), "on", 250.0),
            (lambda s: s.generator_off(), "off", None),
        ]
        for n, (act, output, hz) in enumerate(cases):
            before = commits()
            act(self.scope)
            self.assertEqual(commits(), before + (output is not None), f"uploads of action {n}")
            if output is None:
                continue
            commit = last_commit()
            self.assertEqual(commit["output"], output, n)
            if hz is not None:
                self.assertEqual(float(commit["hz"]), hz, n)
        for bad in (lambda s: s.generator("saw", 1000, 4), lambda s: s.generator("sine", "1k", 4),
                    lambda s: s.generator("sine", 3e6, 4), lambda s: s.generator_sweep(100, 1000, -3e6),
                    lambda s: s.generator_lib("", 1000, 4), lambda s: s.generator_lib("x" * 220, 1000, 4)):
            with self.assertRaises(ValueError):
                bad(self.scope)

    def test_bad_arguments_are_refused_before_anything_is_sent(self):
        for act in (lambda s: s.range(3, "2V"), lambda s: s.range(1, "3V"), lambda s: s.timebase("3ms"),
                    lambda s: s.timebase(3e-3), lambda s: s.coupling(1, "hf"), lambda s: s.edge("sideways")):
            with self.assertRaises(ValueError):
                act(self.scope)
        self.assertEqual(self.scope.status()["ch1_range"], "2V")


class WithoutTarvik(unittest.TestCase):
    def _fake_blocks(self, name):
        """Blocks as a Tarvik that is not there would leave them."""
        prefix = f"{PREFIX}{name}-"
        for block, size in (("QuorretData", 400), ("ShareDSOData", 40000), ("FerrowData", 1000)):
            path = f"/dev/shm/{prefix}{block}"
            with open(path, "wb") as f:
                f.truncate(size)
            self.addCleanup(os.remove, path)
        return prefix

    def test_not_running(self):
        with self.assertRaises(NotRunning) as caught:
            Tarvik(PREFIX + "nobody-")
        self.assertIn("Tarvik is not running", str(caught.exception))

    def test_blocks_left_by_a_tarvik_that_is_gone_do_not_answer(self):
        with Tarvik(self._fake_blocks("gone"), timeout=0.2) as scope:
            with self.assertRaises(NotAnswering):
                scope.run()
            self.assertEqual(scope._quorret[0], 0, "the command is not left for a later Tarvik")
            with self.assertRaises(TimeoutError):  # NotAnswering is one
                scope.frame(timeout=0.2)
            with self.assertRaises(NotAnswering):
                scope.generator("sine", 1000, 4)


    def test_a_frame_rewritten_while_it_is_copied_is_taken_again(self):
        # Tarvik's part played at the moments that matter: every sample of frame n is n.
        def write(dso, n, samples=range(1024)):
            for base in (0, 4099):
                dso[base], dso[base + 1], dso[base + 2] = 25000, 16000, 128
                for i in samples:
                    dso[base + 3 + i] = n

        def publish(dso, n):
            dso[8198] = 0
            write(dso, n)
            dso[8198] = 1

        def flag(dso, value):
            dso[8198] = value

        # What Tarvik does before or after the client's first and second copy, and once both
        # are made ("end").
        cases = {
            # A whole frame written between the copies: they differ, and its 0 and 1 have
            # replaced the client's mark.
            "a whole new frame": {0: (None, lambda dso: publish(dso, 2))},
            # A rewrite whose 0 came just before the mark, going on while the client copies: the
            # mark stays, the copies differ.
            "a rewrite begun before the mark": {0: (lambda dso: write(dso, 3, range(512)), None),
                                                1: (lambda dso: write(dso, 3), None),
                                                "end": lambda dso: flag(dso, 1)},
            # A rewrite begun after the mark that stalls while both copies are made: they are
            # alike, but its 0 has replaced the mark.
            "a rewrite that stalls": {0: (lambda dso: (flag(dso, 0), write(dso, 4, range(512))), None),
                                      "end": lambda dso: (write(dso, 4), flag(dso, 1))},
        }
        for number, (name, actions) in enumerate(cases.items()):
            with self.subTest(name), Tarvik(self._fake_blocks(f"torn{number}"), arrays=False) as scope:
                dso, copies = scope._dso, 0
                real_copy = dso.copy

                def copy(count):
                    nonlocal copies
                    before, after = actions.get(copies, (None, None))
                    copies += 1
                    if before:
                        before(dso)
                    result = real_copy(count)
                    if after:
                        after(dso)
                    return result

                dso.copy = copy
                dso[8198] = 1  # an old frame, which the client forgets first

                def program():
                    _until(lambda: dso[8198] == 0)  # the client has forgotten the old frame
                    publish(dso, 1)
                    if "end" in actions:
                        _until(lambda: copies >= 2)
                        actions["end"](dso)

                thread = threading.Thread(target=program)
                thread.start()
                frame = scope.frame(timeout=5)
                thread.join()
                self.assertEqual(set(frame.ch1_codes) | set(frame.ch2_codes), {frame.ch1_codes[0]}, "whole")
                self.assertNotEqual(frame.ch1_codes[0], 1, "the frame rewritten under the copy")


if __name__ == "__main__":
    unittest.main()
