#!/usr/bin/env python3
"""Extracts division border rings from a GeoPackage layer of admin-1 areas.

Writes one line per outer ring: ISO2 <tab> ADM0_A3 <tab> name <tab> "lon lat lon lat ...".
Inner rings (holes) are dropped: the place index tests every ring on its own and
relies on smaller divisions (an enclave) being tested before the larger one around them.
Rings are thinned with Douglas-Peucker at the given tolerance in degrees.
"""
import argparse
import sqlite3
import struct
import sys

ENVELOPE_BYTES = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}


def wkb_polygons(blob):
    """Yields the outer ring of every polygon of a GeoPackage geometry blob."""
    if blob[:2] != b"GP":
        raise ValueError("not a GeoPackage geometry")
    flags = blob[3]
    offset = 8 + ENVELOPE_BYTES[(flags >> 1) & 7]
    yield from _read_geometry(blob, offset)[0]


def _read_geometry(data, offset):
    order = "<" if data[offset] == 1 else ">"
    kind = struct.unpack_from(order + "I", data, offset + 1)[0]
    offset += 5
    dims = 2
    if kind > 1000:
        dims = 3 if kind // 1000 in (1, 2) else 4
        kind %= 1000
    if kind == 3:
        ring, offset = _read_polygon(data, offset, order, dims)
        return [ring] if ring else [], offset
    if kind == 6:
        count = struct.unpack_from(order + "I", data, offset)[0]
        offset += 4
        rings = []
        for _ in range(count):
            part, offset = _read_geometry(data, offset)
            rings.extend(part)
        return rings, offset
    raise ValueError("unexpected geometry type %d" % kind)


def _read_polygon(data, offset, order, dims):
    ring_count = struct.unpack_from(order + "I", data, offset)[0]
    offset += 4
    outer = None
    for index in range(ring_count):
        points = struct.unpack_from(order + "I", data, offset)[0]
        offset += 4
        values = struct.unpack_from(order + "%dd" % (points * dims), data, offset)
        offset += points * dims * 8
        if index == 0:
            outer = [(values[i], values[i + 1]) for i in range(0, len(values), dims)]
    return outer, offset


def simplify(points, tolerance):
    """Douglas-Peucker; keeps the first and last vertex (closed rings repeat the first)."""
    if tolerance <= 0 or len(points) < 5:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        first, last = stack.pop()
        ax, ay = points[first]
        bx, by = points[last]
        dx, dy = bx - ax, by - ay
        length = (dx * dx + dy * dy) ** 0.5
        worst, worst_index = -1.0, None
        for i in range(first + 1, last):
            px, py = points[i]
            if length == 0:
                d = ((px - ax) ** 2 + (py - ay) ** 2) ** 0.5
            else:
                d = abs(dy * px - dx * py + bx * ay - by * ax) / length
            if d > worst:
                worst, worst_index = d, i
        if worst_index is not None and worst > tolerance:
            keep[worst_index] = True
            stack.append((first, worst_index))
            stack.append((worst_index, last))
    result = [p for p, k in zip(points, keep) if k]
    return result if len(result) >= 4 else points


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("geopackage")
    parser.add_argument("output")
    parser.add_argument("--layer", default="states_provinces")
    parser.add_argument("--tolerance", type=float, default=0.0)
    args = parser.parse_args()

    db = sqlite3.connect(args.geopackage)
    rows = db.execute(
        'SELECT iso_a2, adm0_a3, name, geom FROM "%s" ORDER BY fid' % args.layer.replace('"', ""))
    vertices = 0
    with open(args.output, "w", encoding="utf-8") as out:
        for iso2, adm0, name, geom in rows:
            if geom is None:
                continue
            name = (name or "").replace("\t", " ").strip()
            for ring in wkb_polygons(geom):
                ring = simplify(ring, args.tolerance)
                vertices += len(ring)
                coords = " ".join("%.6f %.6f" % p for p in ring)
                out.write("%s\t%s\t%s\t%s\n" % (iso2 or "", adm0 or "", name, coords))
    print("%d vertices" % vertices, file=sys.stderr)


if __name__ == "__main__":
    main()
