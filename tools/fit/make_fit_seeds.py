#!/usr/bin/env python3
"""Writes the small FIT files that seed the FIT fuzz targets (fuzz/corpus/fuzz_fit_*), from the
public protocol description: every message the decoder reads, both architectures, compressed
time stamps, developer fields and a chained file.

    tools/fit/make_fit_seeds.py fuzz/corpus/fuzz_fit_protocol fuzz/corpus/fuzz_fit_decoder
"""
import os
import struct
import sys

FORMATS = {0x00: 'B', 0x01: 'b', 0x02: 'B', 0x84: 'H', 0x85: 'i', 0x86: 'I', 0x0D: 'B'}


def crc16(data, crc=0):
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


class Writer:
    def __init__(self):
        self.records = bytearray()
        self.definitions = {}

    def define(self, local, number, fields, big=False, developer=()):
        end = '>' if big else '<'
        self.records += struct.pack(end + 'BBBHB', 0x40 | (0x20 if developer else 0) | local, 0, int(big), number,
                                    len(fields))
        for field in fields:
            self.records += bytes(field)
        if developer:
            self.records.append(len(developer))
            for field in developer:
                self.records += bytes(field)
        self.definitions[local] = (fields, end, sum(size for _, size, _ in developer))

    def data(self, local, values, compressed_offset=None):
        fields, end, developer = self.definitions[local]
        header = local if compressed_offset is None else 0x80 | (local << 5) | compressed_offset
        self.records.append(header)
        for (number, size, base), value in zip(fields, values):
            code = FORMATS[base]
            count = size // struct.calcsize(code)
            items = value if isinstance(value, (list, tuple)) else [value]
            self.records += struct.pack(end + code * count, *(list(items) + [items[-1]] * count)[:count])
        self.records += bytes(developer)

    def file(self, header_size=14):
        header = struct.pack('<BBHI4s', header_size, 0x20, 2132, len(self.records), b'.FIT')
        if header_size == 14:
            header += struct.pack('<H', crc16(header))
        body = header + self.records
        return body + struct.pack('<H', crc16(body))


def activity(big):
    w = Writer()
    w.define(0, 0, [(0, 1, 0x00)], big)
    w.data(0, [4])
    w.define(1, 21, [(253, 4, 0x86), (0, 1, 0x00), (1, 1, 0x00), (2, 2, 0x84), (3, 4, 0x86)], big)
    w.data(1, [1000000000, 0, 0, 0xFFFF, 0xFFFFFFFF])
    w.define(2, 20, [(253, 4, 0x86), (0, 4, 0x85), (1, 4, 0x85), (2, 2, 0x84), (3, 1, 0x02), (4, 1, 0x02),
                     (5, 4, 0x86), (6, 2, 0x84), (7, 2, 0x84), (13, 1, 0x01), (30, 1, 0x02), (39, 2, 0x84),
                     (41, 2, 0x84), (73, 4, 0x86), (78, 4, 0x86)], big, [(0, 2, 0)])
    for i in range(4):
        w.data(2, [1000000001 + i, 500000000 + i, -100000000 - i, 2600 + i, 120 + i, 80, 100 * i, 3000, 200, 20,
                   0xB2, 800, 2500, 3000, 2600])
    w.define(3, 20, [(3, 1, 0x02), (8, 3, 0x0D)], big)
    w.data(3, [130, [0x5E, 0x41, 0xFF]], compressed_offset=7)
    w.data(3, [131, [0x60, 0x51, 0x00]], compressed_offset=9)
    w.define(4, 78, [(0, 10, 0x84)], big)
    w.data(4, [[800, 810, 0xFFFF, 0xFFFF, 0xFFFF]])
    w.data(1, [1000000010, 21, 3, 95, 0xFFFFFFFF])
    w.data(1, [1000000011, 42, 3, 0xFFFF, 0x32021105])
    w.data(1, [1000000012, 0, 4, 0xFFFF, 0xFFFFFFFF])
    w.define(5, 19, [(253, 4, 0x86), (2, 4, 0x86), (7, 4, 0x86), (8, 4, 0x86), (9, 4, 0x86), (24, 1, 0x00),
                     (38, 1, 0x00)], big)
    w.data(5, [1000000020, 1000000000, 20000, 19000, 5000, 2, 0])
    w.define(6, 101, [(253, 4, 0x86), (2, 4, 0x86), (4, 4, 0x86), (5, 2, 0x84), (6, 2, 0x84), (7, 1, 0x00),
                      (12, 1, 0x00)], big)
    w.data(6, [1000000030, 1000000020, 30000, 20, 833, 2, 1])
    w.define(7, 18, [(2, 4, 0x86), (5, 1, 0x00), (6, 1, 0x00), (8, 4, 0x86), (9, 4, 0x86), (11, 2, 0x84)], big)
    w.data(7, [1000000000, 1, 255, 30000, 5000, 300])
    w.define(8, 34, [(253, 4, 0x86)], big)
    w.data(8, [1000000040])
    return w.file(12 if big else 14)


def log_file():
    w = Writer()
    w.define(0, 0, [(0, 1, 0x00)])
    w.data(0, [9])
    w.define(1, 30, [(253, 4, 0x86), (0, 2, 0x84), (1, 2, 0x84), (7, 2, 0x84), (8, 1, 0x02)])
    w.data(1, [1000000000, 7250, 1800, 6000, 5])
    w.define(2, 51, [(253, 4, 0x86), (0, 2, 0x84), (1, 2, 0x84), (6, 1, 0x02), (7, 1, 0x00)])
    w.data(2, [1000000000, 120, 80, 60, 0])
    return w.file()


def main():
    seeds = {'activity-little.fit': activity(False), 'activity-big.fit': activity(True), 'weight.fit': log_file(),
             'chained.fit': activity(False) + log_file()}
    for folder in sys.argv[1:]:
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
