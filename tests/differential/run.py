#!/usr/bin/env python3
# Compares the program with the model in model.py on many random scripts:
# every command, refusals, bad options, long words, odd white space, and
# input that stops anywhere.
import random
import subprocess
import sys

from model import run

KEYS = [b"a", b"ab", b"abc", b"B", b"Zz", b"\xe1gua", b"\xe9", b"k" * 29, b"z"]
INFOS = [b"x", b"valor", b"\xe3o", b"i" * 29]
SPACES = [b"\n", b" ", b"\t", b"\r\n", b"\x0b", b"\x0c", b"\x00", b"  \n\n"]


def token(rng):
    r = rng.random()
    if r < 0.35:
        return str(rng.choice([1, 1, 2, 3, 4, 5, 5, 0])).encode()
    if r < 0.75:
        return rng.choice(KEYS)
    if r < 0.9:
        return rng.choice(INFOS)
    return rng.choice([b"9", b"-1", b"abc", b"3x", b"+2", b"-", b"b" * 30,
                       b"c" * 300, b"99999999999"])


def script(rng):
    parts = []
    for _ in range(rng.randint(1, 120)):
        parts.append(token(rng))
        parts.append(rng.choice(SPACES))
    if rng.random() < 0.5:
        parts.append(b"0\n")
    data = b"".join(parts)
    if rng.random() < 0.3:
        data = data[: rng.randint(0, len(data))]
    return data


def main():
    prog = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    rng = random.Random(2026)
    for i in range(count):
        data = script(rng)
        got = subprocess.run([prog], input=data, capture_output=True, timeout=30)
        want = run(data)
        if got.stdout != want or got.returncode != 0:
            with open("differential-failure.in", "wb") as f:
                f.write(data)
            print(f"script {i} differs (status {got.returncode}); input saved in "
                  "differential-failure.in")
            for n, (a, b) in enumerate(zip(got.stdout, want)):
                if a != b:
                    print("first difference at byte", n)
                    print("program:", got.stdout[max(0, n - 60):n + 60])
                    print("model:  ", want[max(0, n - 60):n + 60])
                    break
            else:
                print("lengths", len(got.stdout), len(want))
            return 1
    print(f"{count} random scripts agree with the model")
    return 0


if __name__ == "__main__":
    sys.exit(main())
