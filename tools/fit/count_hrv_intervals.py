#!/usr/bin/env python3
"""Counts the valid R-R intervals (hrv message 78, field 0, uint16 values other than 0xFFFF) of a
FIT file. Written apart from the decoder, from the public protocol description, to give the tests
an expectation that does not come from the code under test.

    tools/fit/count_hrv_intervals.py ../shared/testdata/fit/garmin-edge-820-bike.fit
"""
import struct
import sys


def count(data):
    total = 0
    position = 0
    while position < len(data):  # chained files
        header_size = data[position]
        data_size = struct.unpack_from('<I', data, position + 4)[0]
        p = position + header_size
        end = p + data_size
        definitions = {}
        while p < end:
            header = data[p]
            if header & 0x80 == 0 and header & 0x40:
                big = data[p + 2] == 1
                number = struct.unpack_from('>H' if big else '<H', data, p + 3)[0]
                fields = [tuple(data[p + 6 + 3 * i:p + 9 + 3 * i]) for i in range(data[p + 5])]
                q = p + 6 + 3 * len(fields)
                developer = 0
                if header & 0x20:
                    developer = sum(data[q + 2 + 3 * i] for i in range(data[q]))
                    q += 1 + 3 * data[q]
                definitions[header & 0x0F] = (number, big, fields, developer)
                p = q
                continue
            local = (header >> 5) & 0x03 if header & 0x80 else header & 0x0F
            number, big, fields, developer = definitions[local]
            q = p + 1
            for field_number, size, _ in fields:
                if number == 78 and field_number == 0:
                    values = struct.unpack_from(('>' if big else '<') + 'H' * (size // 2), data, q)
                    total += sum(1 for v in values if v != 0xFFFF)
                q += size
            p = q + developer
        position = end + 2
    return total


if __name__ == '__main__':
    with open(sys.argv[1], 'rb') as f:
        print(count(f.read()))
