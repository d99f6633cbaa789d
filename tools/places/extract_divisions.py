#!/usr/bin/env python3
"""Extracts division border rings from a GeoPackage layer of admin-1 areas.

Writes one line per outer ring:
ISO2 <tab> ADM0_A3 <tab> GU_A3 <tab> name <tab> "lon lat lon lat ...".
Inner rings (holes) are dropped: the place index tests every ring on its own and
relies on smaller divisions (an enclave) being tested before the larger one around them.
With --coast-km, each division is first widened over the water within that distance of
its coast (see widen_coasts.py). Rings are thinned with Douglas-Peucker at the given
tolerance in degrees.
"""
import argparse
import os
import pickle
import sqlite3
import struct
import sys

ENVELOPE_BYTES = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}


def wkb_offset(blob):
    """Where the plain WKB starts in a GeoPackage geometry blob."""
    if blob[:2] != b"GP":
        raise ValueError("not a GeoPackage geometry")
    return 8 + ENVELOPE_BYTES[(blob[3] >> 1) & 7]


def wkb_polygons(blob):
    """Yields the outer ring of every polygon of a GeoPackage geometry blob."""
    yield from _read_geometry(blob, wkb_offset(blob))[0]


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


def shared_vertices(rows):
    """Vertices that divisions of two different countries have in common: their land borders."""
    owner, shared = {}, set()
    for _, adm0, _, _, geom in rows:
        for ring in wkb_polygons(geom):
            for point in ring:
                first = owner.setdefault(point, adm0)
                if first != adm0:
                    shared.add(point)
    return shared


def simplify_runs(ring, shared, tolerance, border_tolerance):
    """Thins a ring, with the finer tolerance along stretches of an international land border."""
    if not shared:
        return simplify(ring, tolerance)
    flags = [point in shared for point in ring]
    if all(flags) or not any(flags):
        return simplify(ring, border_tolerance if flags[0] else tolerance)
    result = []
    start = 0
    for end in range(1, len(ring) + 1):
        if end == len(ring) or flags[end] != flags[start]:
            run = ring[start:min(end + 1, len(ring))]  # runs share their end vertex
            part = simplify(run, border_tolerance if flags[start] else tolerance)
            result.extend(part if not result else part[1:])
            start = end
    return result if len(result) >= 4 else ring


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("geopackage")
    parser.add_argument("output")
    parser.add_argument("--layer", default="states_provinces")
    parser.add_argument("--tolerance", type=float, default=0.0)
    parser.add_argument("--border-tolerance", type=float, default=None,
                        help="finer tolerance for stretches of border shared with another country")
    parser.add_argument("--coast-km", type=float, default=0.0,
                        help="widen divisions over the water this close to their coast (needs python3-shapely)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--cache", help="file that keeps the widened rings between runs (pickle)")
    args = parser.parse_args()

    db = sqlite3.connect(args.geopackage)
    rows = [row for row in db.execute(
        'SELECT iso_a2, adm0_a3, gu_a3, name, geom FROM "%s" ORDER BY fid' % args.layer.replace('"', ""))
        if row[4] is not None]
    if args.coast_km > 0 and args.cache and os.path.exists(args.cache):
        with open(args.cache, "rb") as f:
            rings = pickle.load(f)
    elif args.coast_km > 0:
        from widen_coasts import widen
        rings = widen([bytes(row[4][wkb_offset(row[4]):]) for row in rows], args.coast_km, args.jobs,
                      args.cache + ".water" if args.cache else None)
        if args.cache:
            with open(args.cache, "wb") as f:
                pickle.dump(rings, f)
    else:
        rings = [list(wkb_polygons(row[4])) for row in rows]
    shared = shared_vertices(rows) if args.border_tolerance is not None else set()
    vertices = 0
    with open(args.output, "w", encoding="utf-8") as out:
        for (iso2, adm0, geounit, name, _), division_rings in zip(rows, rings):
            name = (name or "").replace("\t", " ").strip()
            for ring in division_rings:
                ring = simplify_runs(ring, shared, args.tolerance, args.border_tolerance)
                vertices += len(ring)
                coords = " ".join("%.6f %.6f" % p for p in ring)
                out.write("%s\t%s\t%s\t%s\t%s\n" % (iso2 or "", adm0 or "", geounit or "", name, coords))
    print("%d vertices" % vertices, file=sys.stderr)


if __name__ == "__main__":
    main()
