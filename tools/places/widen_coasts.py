"""Widens admin-1 divisions over the water near their coasts.

A division gains the water within `kilometres` of it that no division covers; where the
water is that close to several divisions, each gets the part nearer to it than to the
others. Land is never moved: the water added excludes every division's land, so land
borders between divisions stay as they are. Needs python3-shapely and python3-pyproj.
"""
import math
import os
import pickle
import sys
from multiprocessing import Pool

import pyproj
from shapely import wkb
from shapely.geometry import MultiPoint, Point, Polygon, box
from shapely.ops import transform, unary_union, voronoi_diagram
from shapely.strtree import STRtree

_land = []          # division geometries, valid, in degrees
_tree = None
_position = {}
_kilometres = 0.0


def _safe(operation, first, second):
    """A set operation that retries on cleaned geometries: a few source rings touch themselves."""
    try:
        return getattr(first, operation)(second)
    except Exception:
        try:
            return getattr(first.buffer(0), operation)(second.buffer(0))
        except Exception:
            return first if operation == "difference" else Polygon()


def _union(geometries):
    """unary_union, else one at a time, leaving out a piece that cannot be joined."""
    try:
        return unary_union(geometries)
    except Exception:
        result = Polygon()
        for geometry in geometries:
            try:
                result = result.union(geometry.buffer(0))
            except Exception:
                continue
        return result


def _parts(geometry):
    if geometry.is_empty:
        return []
    if geometry.geom_type == "Polygon":
        return [geometry]
    if geometry.geom_type in ("MultiPolygon", "GeometryCollection"):
        return [p for g in geometry.geoms for p in _parts(g)]
    return []


def _near(geometry, tree, position):
    return [position[id(g)] for g in tree.query(geometry)]


def _buffer_part(part, metres):
    """Buffers one polygon in an azimuthal equidistant projection centred on it."""
    centre = part.centroid
    local = pyproj.CRS.from_proj4("+proj=aeqd +lat_0=%f +lon_0=%f +units=m" % (centre.y, centre.x))
    forward = pyproj.Transformer.from_crs("EPSG:4326", local, always_xy=True).transform
    back = pyproj.Transformer.from_crs(local, "EPSG:4326", always_xy=True).transform
    grown = transform(forward, part).simplify(50.0).buffer(metres, resolution=4)
    grown = transform(back, grown)
    if grown.bounds[2] - grown.bounds[0] > 180.0:
        # Crossed the 180th meridian: unwrap to the part's side and drop what lies beyond.
        east = centre.x > 0
        grown = transform(lambda x, y: ([v + 360.0 if east and v < 0 else v - 360.0 if not east and v > 0
                                         else v for v in x], y), grown)
        grown = _safe("intersection", grown, box(-180.0, -90.0, 180.0, 90.0))
    return grown


def _water_near(index):
    try:
        return _water_near_division(index)
    except Exception as error:  # a ring the projection cannot take (around a pole): left as it is
        print("division %d not widened: %s" % (index, error), file=sys.stderr)
        return Polygon()


def _water_near_division(index):
    division = _land[index]
    grown = []
    for part in _parts(division):
        try:
            grown.append(_buffer_part(part, _kilometres * 1000.0))
        except Exception as error:  # one island the projection cannot take; the others still grow
            print("part of division %d not widened: %s" % (index, error), file=sys.stderr)
    grown = _union(grown)
    land = _union([_land[i] for i in _near(grown, _tree, _position)])
    return _safe("difference", grown, land).buffer(0)


def _edge_points(geometry, step):
    """Points along a geometry's lines, at most `step` degrees apart."""
    points = []
    for line in getattr(geometry, "geoms", [geometry]):
        coords = list(getattr(line, "coords", []))
        for (ax, ay), (bx, by) in zip(coords, coords[1:]):
            pieces = max(1, int(math.hypot(bx - ax, by - ay) / step))
            points.extend((ax + (bx - ax) * k / pieces, ay + (by - ay) * k / pieces) for k in range(pieces))
        points.extend(coords[-1:])
    return points


def _nearer_to_other(pair):
    try:
        return _nearer_part(*pair)
    except Exception as error:  # degenerate cells: both keep the shared water
        print("water shared by divisions %d and %d not split: %s" % (pair[0], pair[1], error), file=sys.stderr)
        return None


def _nearer_part(first, second, shared):
    """The part of the water shared by two divisions that lies nearer to the second."""
    scale = max(0.05, math.cos(math.radians(shared.centroid.y)))
    reach = box(*shared.bounds).buffer(2.0 * _kilometres / 111.32 / scale)
    points, owners = [], []
    for owner, index in ((0, first), (1, second)):
        edge = _safe("intersection", _land[index].boundary, reach)
        for x, y in _edge_points(edge, 0.002):
            points.append(Point(x * scale, y))
            owners.append(owner)
    if 1 not in owners:
        return None
    if 0 not in owners:
        return shared
    # Nearest edge point decides: the Voronoi cells of the second division's points.
    west, south, east, north = reach.bounds
    envelope = box(west * scale - 1.0, south - 1.0, east * scale + 1.0, north + 1.0)
    try:
        cells = list(voronoi_diagram(MultiPoint(points), envelope=envelope, tolerance=1e-7).geoms)
    except ValueError:
        cells = list(voronoi_diagram(MultiPoint(points), envelope=envelope).geoms)
    cell_tree = STRtree(cells)
    position = {id(c): i for i, c in enumerate(cells)}
    owned = [set() for _ in cells]
    for point, owner in zip(points, owners):
        for cell in cell_tree.query(point):
            if cell.intersects(point):
                owned[position[id(cell)]].add(owner)
    # A point on the land border between the two belongs to both: the lower index keeps it,
    # so both sides of the pair agree and no water is left out.
    nearer = [c for c, o in zip(cells, owned) if 1 in o and (0 not in o or second < first)]
    if not nearer:
        return None
    region = transform(lambda x, y: ([v / scale for v in x], y), _union(nearer))
    return _safe("intersection", shared, region)


def widen(blobs, kilometres, jobs, water_cache=None):
    """Outer rings per division (lists of (lon, lat)), widened over nearby water. The water
    near each division is kept in `water_cache` (a pickle file) when given, to rerun faster."""
    global _land, _tree, _position, _kilometres
    _land = [wkb.loads(blob).buffer(0) for blob in blobs]
    _tree = STRtree(_land)
    _position = {id(g): i for i, g in enumerate(_land)}
    _kilometres = kilometres
    with Pool(jobs) as pool:
        if water_cache and os.path.exists(water_cache):
            with open(water_cache, "rb") as f:
                water = pickle.load(f)
        else:
            water = pool.map(_water_near, range(len(_land)), chunksize=8)
            if water_cache:
                with open(water_cache, "wb") as f:
                    pickle.dump(water, f)
        has_water = [i for i, w in enumerate(water) if not w.is_empty]
        water_tree = STRtree([water[i] for i in has_water])
        water_position = {id(water[i]): i for i in has_water}
        pairs = []
        for i in has_water:
            for j in _near(water[i], water_tree, water_position):
                if j != i:
                    shared = _safe("intersection", water[i], water[j])
                    if shared.area > 0:
                        pairs.append((i, j, shared))
        losses = pool.map(_nearer_to_other, pairs, chunksize=16)
    lost = {}
    for (i, _, _), loss in zip(pairs, losses):
        if loss is not None and not loss.is_empty:
            lost.setdefault(i, []).append(loss)
    rings = []
    for i, division in enumerate(_land):
        own = water[i]
        if i in lost:
            own = _safe("difference", own, _union([loss.buffer(0) for loss in lost[i]]))
        grown = _safe("union", division, own.buffer(0)) if not own.is_empty else division
        rings.append([list(p.exterior.coords) for p in _parts(grown)])
    return rings
