#!/usr/bin/env python3
"""Expected import hash of the three-point track used by the activity tests.

The texts are written out by hand from the hashable-text form of a point
(coordinate "c<lat %.7f>/<lon %.7f>A<raw altitude %.2f>", then ";D" distance %.2f,
";S" speed %.2f, ";H" heart rate as an integer), so the digest is checked
against an implementation that shares no code with the application.
"""
import hashlib

POINTS = [
    "c47.0000000/8.0000000A400.00;D0.00;S3.00;H120",
    "c47.0010000/8.0010000A401.00;D10.00;S3.00;H121",
    "c47.0020000/8.0020000A402.00;D20.00;S3.00;H122",
]

if __name__ == "__main__":
    # One digest over the texts one after another, with no separator.
    print(hashlib.sha256("".join(POINTS).encode("utf-8")).hexdigest())
