"""Drive a running Tarvik oscilloscope and read its frames from Python.

Tarvik serves its remote control through POSIX shared-memory blocks (/dev/shm). This module
writes commands the way every client does, waits until Tarvik has taken each one, and takes
whole new frames in seconds and volts::

    from tarvik_remote import Tarvik

    with Tarvik() as scope:
        scope.range(1, "5V")
        scope.timebase("0.5ms")
        scope.run()
        frame = scope.frame()
        print(frame.sample_rate, max(frame.ch1))

The function generator is driven the same way: scope.generator("sine", 1000, 4).

Standard library only; frames come as numpy arrays when numpy can be imported. The
environment variable TARVIK_SHM_PREFIX selects a Tarvik started with the same prefix.
"""

import mmap
import os
import struct
import time

__all__ = ["Tarvik", "Frame", "TarvikError", "NotRunning", "NotAnswering"]

# "QuorretData": commands in, the oscilloscope's controls out.
_QUORRET = ("QuorretData", 400)
_COMMAND, _ARGUMENT = 0, 1
_STATE_FIRST = 10  # slots 10..20
_PING = -1  # a code no command has: Tarvik clears it, having just rewritten the state slots

# "ShareDSOData": the last frame. A channel record is the sample rate, the full scale in
# millivolts over 8 divisions, the zero level and 1024 samples; channel 2's comes first.
_DSO = ("ShareDSOData", 40000)
_CH2_RECORD, _CH1_RECORD = 0, 4099
_SAMPLES = 1024
_FRAME_WRITTEN = 8198  # 1 when a frame is complete, 0 while Tarvik rewrites it
_FRAME_TAKEN = 2  # this client's mark while it copies a frame

# "FerrowData": the function generator's remote control. Tarvik reads it every 50 ms and then
# writes 56 into slot 5; it takes values that differ from the ones it took last.
_FERROW = ("FerrowData", 1000)
_GEN_WAVEFORM, _GEN_FREQUENCY, _GEN_AMPLITUDE, _GEN_OFFSET = 1, 2, 3, 4  # milli-units
_GEN_ALIVE, _GEN_ALIVE_VALUE = 5, 56
_GEN_COMMAND, _GEN_SWITCH_OFF = 10, 223
_GEN_SWEEP_STOP, _GEN_SWEEP_TIME = 20, 21
_GEN_CLIENT_OFFSET = 29  # not read by Tarvik: the offset of this client's last request
_GEN_NAME_LENGTH, _GEN_NAME, _GEN_MAX_NAME_LENGTH = 30, 31, 219  # a library file's name, a character a slot
GENERATOR_WAVEFORMS = {"change": 0, "sine": 1, "square": 2, "triangle": 3, "sweep": 4, "lib": 5}

RANGES = ("5V", "2V", "1V", "0.5V", "0.2V", "0.1V")  # per division, by range index
TIMEBASES = ("500ms", "200ms", "100ms", "50ms", "20ms", "10ms", "5ms", "2ms", "1ms", "0.5ms",
             "0.2ms", "0.1ms", "50us", "20us", "10us", "5us", "2us")  # per division, by index
COUPLINGS = ("AC", "DC", "GND")

# Command codes.
CH1_RANGE, CH2_RANGE, TIMEBASE, RUN, SINGLE = 1, 2, 3, 4, 5
CH1_POSITION, CH2_POSITION, TRIGGER_ON, TRIGGER_LEVEL = 6, 7, 8, 9
TRIGGER_SOURCE, TRIGGER_EDGE, CH1_COUPLING, CH2_COUPLING, SHOW_WINDOW = 10, 11, 12, 13, 14


class TarvikError(Exception):
    """Something went wrong talking to Tarvik."""


class NotRunning(TarvikError):
    """Tarvik's shared-memory blocks do not exist: it is not running (with this prefix)."""


class NotAnswering(TarvikError, TimeoutError):
    """Tarvik did not take a command, or no frame came, in time."""


class Frame:
    """One frame: the time of every sample in seconds and both channels in volts.

    time, ch1 and ch2 are lists of 1024 floats, or numpy arrays when numpy is used. The
    instrument's codes (0..255) are in ch1_codes and ch2_codes; a sample is worth
    (code - zero level) * full scale / 256 millivolts.
    """

    def __init__(self, slots, arrays):
        ch2, ch1 = slots[_CH2_RECORD:_CH2_RECORD + 3], slots[_CH1_RECORD:_CH1_RECORD + 3]
        self.sample_rate = ch2[0]
        self.full_scale_mv = (ch1[1], ch2[1])  # channel 1, channel 2
        self.zero_level = (ch1[2], ch2[2])
        self.ch1_codes = list(slots[_CH1_RECORD + 3:_CH1_RECORD + 3 + _SAMPLES])
        self.ch2_codes = list(slots[_CH2_RECORD + 3:_CH2_RECORD + 3 + _SAMPLES])
        if self.sample_rate <= 0:
            raise TarvikError(f"the published frame has no sample rate ({self.sample_rate})")
        time_axis = [i / self.sample_rate for i in range(_SAMPLES)]
        volts = [[(c - self.zero_level[ch]) * self.full_scale_mv[ch] / 256000 for c in codes]
                 for ch, codes in enumerate((self.ch1_codes, self.ch2_codes))]
        if arrays is not None:
            time_axis, volts = arrays.asarray(time_axis), [arrays.asarray(v) for v in volts]
        self.time, self.ch1, self.ch2 = time_axis, volts[0], volts[1]

    def __repr__(self):
        return (f"Frame(sample_rate={self.sample_rate}, full_scale_mv={self.full_scale_mv}, "
                f"zero_level={self.zero_level})")


def _numpy_or_none():
    try:
        import numpy
    except ImportError:
        return None
    return numpy


class _Block:
    """A shared-memory block as an array of little-endian 32-bit slots."""

    def __init__(self, prefix, name, size):
        self.path = f"/dev/shm/{prefix}{name}"
        try:
            with open(self.path, "r+b") as f:
                if os.fstat(f.fileno()).st_size < size:
                    raise TarvikError(f"{self.path} is smaller than {size} bytes: not Tarvik's")
                self.map = mmap.mmap(f.fileno(), size)
        except FileNotFoundError:
            raise NotRunning(f"Tarvik is not running (no {self.path})") from None
        except PermissionError as e:
            raise TarvikError(f"cannot use Tarvik's shared memory {self.path}: {e.strerror}") from None

    def __getitem__(self, slot):
        return struct.unpack_from("<i", self.map, 4 * slot)[0]

    def __setitem__(self, slot, value):
        struct.pack_into("<i", self.map, 4 * slot, value)

    def copy(self, count):
        return struct.unpack_from(f"<{count}i", self.map)

    def close(self):
        self.map.close()


def _wait(done, timeout):
    """Polls done() every millisecond for up to timeout seconds; its last answer."""
    deadline = time.monotonic() + timeout
    while not done():
        if time.monotonic() >= deadline:
            return done()
        time.sleep(0.001)
    return True


def _channel(channel):
    if channel not in (1, 2):
        raise ValueError(f"the channel is 1 or 2, not {channel!r}")
    return channel - 1


def _milli(value, what, limit):
    """A value in thousandths, as the generator's slots hold it (rounded half to even)."""
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not abs(value) <= limit:
        raise ValueError(f"{what} must be a number of at most {limit:g}, not {value!r}")
    return round(value * 1000)


def _offset_code(millivolts):
    """The generator's offset code of slot 4 (127 = 0 V); round() rounds half to even."""
    volts = min(max(millivolts / 1000.0, -5.0), 5.0)
    return round(volts * 127 / 5) + 127


def _wave_values(hz, vpp, offset):
    return {_GEN_FREQUENCY: _milli(hz, "hz", 2e6), _GEN_AMPLITUDE: _milli(vpp, "vpp", 1e6),
            _GEN_OFFSET: _milli(offset, "offset", 1e6)}


def _caption(value, captions, what):
    """The index of a caption ("0.5V", "2us"); numbers in volts or seconds are accepted too."""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        for i, caption in enumerate(captions):
            if abs(_caption_value(caption) - value) <= 1e-9 * abs(value):
                return i
    else:
        text = str(value).strip().replace("µs", "us")
        for i, caption in enumerate(captions):
            if caption.lower() == text.lower():
                return i
    raise ValueError(f"no {what} {value!r} ({', '.join(captions)})")


def _caption_value(caption):
    for unit, scale in (("ms", 1e-3), ("us", 1e-6), ("V", 1.0)):
        if caption.endswith(unit):
            return float(caption[:-len(unit)]) * scale
    raise ValueError(caption)


class Tarvik:
    """A running Tarvik, reached through its shared-memory blocks.

    prefix: the TARVIK_SHM_PREFIX Tarvik was started with (by default this process's
    TARVIK_SHM_PREFIX, normally empty). timeout: seconds to wait for Tarvik to take a command.
    arrays: True for numpy arrays in frames, False for lists, None for numpy when importable.
    Raises NotRunning when Tarvik is not running.
    """

    def __init__(self, prefix=None, timeout=2.0, arrays=None):
        self.prefix = os.environ.get("TARVIK_SHM_PREFIX", "") if prefix is None else prefix
        if "/" in self.prefix:
            raise ValueError("the prefix cannot hold a '/'")
        self.timeout = timeout
        self._numpy = None if arrays is False else _numpy_or_none()
        if arrays and self._numpy is None:
            raise TarvikError("numpy arrays were asked for, but numpy cannot be imported")
        self._quorret = _Block(self.prefix, *_QUORRET)
        self._dso = _Block(self.prefix, *_DSO)
        self._ferrow = _Block(self.prefix, *_FERROW)

    def close(self):
        for block in (self._quorret, self._dso, self._ferrow):
            block.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- commands --------------------------------------------------------------------------

    def command(self, code, arg=0):
        """Sends remote-control command `code` with `arg` and waits until Tarvik has taken it."""
        q = self._quorret
        if not _wait(lambda: q[_COMMAND] == 0, self.timeout):
            raise NotAnswering(f"Tarvik is not taking commands: an earlier command ({q[_COMMAND]}) "
                               f"still waits after {self.timeout} s. Is Tarvik running?")
        q[_ARGUMENT] = int(arg)
        q[_COMMAND] = int(code)
        if not _wait(lambda: q[_COMMAND] != code, self.timeout):
            if q[_COMMAND] == code:
                q[_COMMAND] = 0  # not left for a later Tarvik to carry out
            raise NotAnswering(f"Tarvik did not take the command within {self.timeout} s. "
                               "Is Tarvik running?")

    def run(self):
        self.command(RUN, 1)

    def stop(self):
        self.command(RUN, 0)

    def single(self, on=True):
        self.command(SINGLE, 1 if on else 0)

    def range(self, channel, volts_per_division):
        """range(1, "0.5V") or range(1, 0.5)."""
        self.command(CH1_RANGE + _channel(channel), _caption(volts_per_division, RANGES, "range"))

    def timebase(self, time_per_division):
        """timebase("0.5ms") or timebase(0.5e-3)."""
        self.command(TIMEBASE, _caption(time_per_division, TIMEBASES, "time base"))

    def position(self, channel, value):
        """The vertical position, -128..127."""
        self.command(CH1_POSITION + _channel(channel), value)

    def trigger(self, on):
        self.command(TRIGGER_ON, 1 if on else 0)

    def level(self, value):
        """The trigger level, 0..254 (0 is the top of the screen)."""
        self.command(TRIGGER_LEVEL, value)

    def source(self, channel):
        self.command(TRIGGER_SOURCE, _channel(channel))

    def edge(self, rising):
        """edge("up"), edge("down"), or edge(True) for rising."""
        if isinstance(rising, str):
            if rising.lower() not in ("up", "down"):
                raise ValueError(f"the edge is up or down, not {rising!r}")
            rising = rising.lower() == "up"
        self.command(TRIGGER_EDGE, 1 if rising else 0)

    def coupling(self, channel, coupling):
        """coupling(1, "dc"): "ac", "dc" or "gnd"."""
        self.command(CH1_COUPLING + _channel(channel), _caption(coupling, COUPLINGS, "coupling"))

    def show(self):
        self.command(SHOW_WINDOW, 1)

    def hide(self):
        self.command(SHOW_WINDOW, 0)

    # -- the function generator ------------------------------------------------------------

    def generator(self, waveform, hz, vpp, offset=0.0):
        """The generator's waveform: generator("sine", 1000, 4) for 1 kHz at 4 Vpp.

        waveform "sine", "square" or "triangle"; vpp is limited to 0.2..8 V and offset to
        -5..5 V by Tarvik. Returns once Tarvik has read the values.
        """
        if waveform not in ("sine", "square", "triangle"):
            raise ValueError(f"the waveform is sine, square or triangle, not {waveform!r}")
        self._generator(waveform, _wave_values(hz, vpp, offset))

    def generator_change(self, hz, vpp, offset=0.0):
        """Frequency, amplitude and offset of the waveform playing."""
        self._generator("change", _wave_values(hz, vpp, offset))

    def generator_sweep(self, start_hz, stop_hz, seconds, vpp=None, offset=None):
        """A sine swept from start_hz to stop_hz in `seconds`."""
        values = {_GEN_FREQUENCY: _milli(start_hz, "start_hz", 2e6),
                  _GEN_SWEEP_STOP: _milli(stop_hz, "stop_hz", 2e6),
                  _GEN_SWEEP_TIME: _milli(seconds, "seconds", 2e6)}
        if vpp is not None:
            values[_GEN_AMPLITUDE] = _milli(vpp, "vpp", 1e6)
        if offset is not None:
            values[_GEN_OFFSET] = _milli(offset, "offset", 1e6)
        self._generator("sweep", values)

    def generator_lib(self, name, hz, vpp, offset=0.0):
        """A wave library file played at hz: generator_lib("sawtooth.lib", 1000, 4).

        A bare name is looked up in the user's lib folder, then in the shipped one; a path
        names the file itself (at most 219 characters).
        """
        if not isinstance(name, str) or not 1 <= len(name) <= _GEN_MAX_NAME_LENGTH:
            raise ValueError(f"the library file's name has 1..{_GEN_MAX_NAME_LENGTH} characters")
        values = _wave_values(hz, vpp, offset)
        values[_GEN_NAME_LENGTH] = len(name)
        for i, character in enumerate(name):
            values[_GEN_NAME + i] = ord(character)
        self._generator("lib", values)

    def generator_off(self):
        """The generator's output off."""
        f = self._ferrow
        self._generator_polls(1)
        # Tarvik switches off on a change of slot 10 to 223 while slot 1 holds a waveform. 223
        # goes first, so that no poll sees the waveform without it and takes values. When 223
        # already stands, the output was switched off and nothing has switched it on since.
        if f[_GEN_COMMAND] != _GEN_SWITCH_OFF:
            f[_GEN_COMMAND] = _GEN_SWITCH_OFF
            if f[_GEN_WAVEFORM] == GENERATOR_WAVEFORMS["change"]:
                f[_GEN_WAVEFORM] = GENERATOR_WAVEFORMS["sine"]
            self._generator_polls(2)

    def _generator(self, waveform, values):
        f = self._ferrow
        self._generator_polls(1)
        switched_off = f[_GEN_COMMAND] == _GEN_SWITCH_OFF
        if waveform != "change":
            # Tarvik takes values only when they differ from the ones it took last, also after
            # a switch-off. After "off" the offset goes 1 mV apart, in the direction that keeps
            # its offset code and differs from the offset of the last request: the same request.
            values = dict(values)
            offset = values.get(_GEN_OFFSET, f[_GEN_OFFSET])
            if switched_off:
                nudged = offset + 1
                if _offset_code(nudged) != _offset_code(offset) or nudged == f[_GEN_CLIENT_OFFSET]:
                    nudged = offset - 1
                offset = values[_GEN_OFFSET] = nudged
            values[_GEN_CLIENT_OFFSET] = offset
        for slot, value in values.items():
            f[slot] = value
        # While slot 10 reads 223 no values are taken: it is cleared after the waveform.
        f[_GEN_WAVEFORM] = GENERATOR_WAVEFORMS[waveform]  # last: the poll acts on it
        if switched_off and waveform != "change":
            f[_GEN_COMMAND] = 0
        self._generator_polls(2)  # the second of them has surely read the values

    def _generator_polls(self, count):
        f = self._ferrow
        for _ in range(count):
            f[_GEN_ALIVE] = 0
            if not _wait(lambda: f[_GEN_ALIVE] == _GEN_ALIVE_VALUE, self.timeout):
                raise NotAnswering(f"Tarvik is not reading its generator block (no poll within "
                                   f"{self.timeout} s). Is Tarvik running?")

    # -- state and frames ------------------------------------------------------------------

    def status(self):
        """The oscilloscope's controls, as `tarvik-remote status` prints them."""
        self.command(_PING)
        s = [self._quorret[_STATE_FIRST + i] for i in range(11)]

        def name(value, names):
            return names[value] if 0 <= value < len(names) else str(value)

        timebase = "5us-or-faster" if s[2] == len(TIMEBASES) - 1 else name(s[2], TIMEBASES)
        return {
            "ch1_range": name(s[0], RANGES), "ch2_range": name(s[1], RANGES),
            "timebase": timebase,
            "ch1_position": s[3], "ch2_position": s[4],
            "ch1_coupling": name(s[5], COUPLINGS), "ch2_coupling": name(s[6], COUPLINGS),
            "trigger": name(s[7], ("off", "on")),
            "trigger_source": name(s[8], ("ch1", "ch2", "ext")),
            "trigger_edge": name(s[9], ("down", "up")),
            "trigger_level": s[10],
        }

    def frame(self, timeout=30.0):
        """Waits up to `timeout` seconds for the next frame and returns it whole (a Frame).

        Only a frame completed after the call is taken. Tarvik rewrites the frame after every
        capture without a lock, so the copy is checked: a frame rewritten while it was being
        copied is taken again. Raises NotAnswering when no frame comes in time (is the
        oscilloscope running?).
        """
        dso = self._dso
        deadline = time.monotonic() + timeout
        dso[_FRAME_WRITTEN] = 0  # forget the frame there is
        while True:
            if not _wait(lambda: dso[_FRAME_WRITTEN] == 1, max(0.0, deadline - time.monotonic())):
                raise NotAnswering(f"no frame within {timeout} s: is the oscilloscope running?")
            dso[_FRAME_WRITTEN] = _FRAME_TAKEN
            first, second = dso.copy(_FRAME_WRITTEN), dso.copy(_FRAME_WRITTEN)
            # Tarvik writes 0 before it rewrites a frame and 1 after; either replaces the mark.
            # The two copies differ when a rewrite whose 0 came just before the mark went on.
            if first == second and dso[_FRAME_WRITTEN] == _FRAME_TAKEN:
                dso[_FRAME_WRITTEN] = 0
                return Frame(first, self._numpy)
