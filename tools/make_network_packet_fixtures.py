#!/usr/bin/env python3
"""Writes phone-sync packets with Python's plistlib, independently of our archiver, into
tests/data/network. Run it again only when the fixtures are meant to change:
tools/make_network_packet_fixtures.py [output folder]"""

import os
import sys

# The keyed-archive writer of the archive fixtures, in the file beside this one.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_archive_fixtures as fixtures  # noqa: E402
Archive = fixtures.Archive

MESSAGE = ("TarvikNetworkMessage", "NSObject")


def pairing_request(path):
    """Kind 4 with the sender's peer info, as the phone app writes it."""
    a = Archive()
    s = a.add
    info = a.dictionary([
        (s("kTarvikNetworkPairingDocumentIdKey"), s("DOC-1234")),
        (s("kTarvikNetworkPairingHostNameKey"), s("Anna's Phone")),
    ], ("NSMutableDictionary", "NSDictionary", "NSObject"))
    message = a.obj(MESSAGE, type=4, payload=info)
    a.write(path, {"data": message})


def ping(path):
    a = Archive()
    message = a.obj(MESSAGE, type=15, payload=a.obj(("NSDate", "NSObject"), **{"NS.time": 600000000.25}))
    a.write(path, {"data": message})


def foreign_class(path):
    """A payload of a class no packet may hold."""
    a = Archive()
    message = a.obj(MESSAGE, type=11, payload=a.obj(("TarvikDocumentPreferences", "NSObject"), version=1))
    a.write(path, {"data": message})


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "network")
    os.makedirs(folder, exist_ok=True)
    pairing_request(os.path.join(folder, "pairing-request.packet"))
    ping(os.path.join(folder, "ping.packet"))
    foreign_class(os.path.join(folder, "foreign-class.packet"))


if __name__ == "__main__":
    main()
