"""Checks the demo's --audio-out WAV with nothing but the standard library: silent while it was muted, and
the click heard in the frame it was clicked. Usage: check_demo_mix.py WAV FRAME_RATE MUTED_FROM MUTED_TO CLICK"""
import struct
import sys
import wave

path, fps, muted_from, muted_to, click = sys.argv[1], float(sys.argv[2]), *map(int, sys.argv[3:6])
with wave.open(path) as w:
    assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (48000, 2, 2), "not 48 kHz 16-bit stereo"
    data = struct.unpack("<%dh" % (w.getnframes() * 2), w.readframes(w.getnframes()))
per_frame = 48000 / fps


def peak(first_frame, last_frame):  # frames count from 1; frame k is heard over samples [(k-1), k) * per_frame
    return max(abs(s) for s in data[int((first_frame - 1) * per_frame) * 2:int(last_frame * per_frame) * 2])


assert peak(muted_from, muted_to) == 0, "something sounded while muted: peak %d" % peak(muted_from, muted_to)
assert peak(click - 1, click + 2) > 8000, "no click around frame %d: peak %d" % (click, peak(click - 1, click + 2))
print("mix ok: silent over frames %d-%d, click at frame %d" % (muted_from, muted_to, click))
