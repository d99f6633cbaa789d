#!/usr/bin/env python3
"""Writes the two demo TCX templates (a run and a ride) from an invented loop track.

Dates stand as the placeholder "($DATE$)"; the application puts in the day when it makes the files.
Usage: make_demo_templates.py <output folder>
"""
import math
import sys
from pathlib import Path

PLACEHOLDER = "($DATE$)"


def track(points, step_seconds, speed, centre, radius_m, base_hr, start_hour):
    lat0, lon0 = centre
    out = []
    distance = 0.0
    for index in range(points):
        angle = 2 * math.pi * index / points
        wobble = 1 + 0.08 * math.sin(5 * angle)
        lat = lat0 + (radius_m * wobble * math.sin(angle)) / 111_320
        lon = lon0 + (radius_m * wobble * math.cos(angle)) / (111_320 * math.cos(math.radians(lat0)))
        seconds = start_hour * 3600 + index * step_seconds
        time = "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
        altitude = 420 + 18 * math.sin(angle) + 6 * math.sin(3 * angle)
        hr = int(base_hr + 12 * math.sin(angle * 2) + min(index, 60) * 0.3)
        out.append((time, lat, lon, altitude, distance, hr))
        distance += speed * step_seconds
    return out


def tcx(sport, points, laps):
    lines = ['<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
             '<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2">',
             '  <Activities>', f'    <Activity Sport="{sport}">',
             f'      <Id>{PLACEHOLDER}T{points[0][0]}Z</Id>']
    per_lap = len(points) // laps
    for lap in range(laps):
        chunk = points[lap * per_lap:(lap + 1) * per_lap if lap < laps - 1 else len(points)]
        lines.append(f'      <Lap StartTime="{PLACEHOLDER}T{chunk[0][0]}Z">')
        lines.append('        <Intensity>Active</Intensity>')
        lines.append('        <TriggerMethod>Manual</TriggerMethod>')
        lines.append('        <Track>')
        for time, lat, lon, alt, dist, hr in chunk:
            lines += ['          <Trackpoint>', f'            <Time>{PLACEHOLDER}T{time}Z</Time>',
                      '            <Position>', f'              <LatitudeDegrees>{lat:.6f}</LatitudeDegrees>',
                      f'              <LongitudeDegrees>{lon:.6f}</LongitudeDegrees>', '            </Position>',
                      f'            <AltitudeMeters>{alt:.1f}</AltitudeMeters>',
                      f'            <DistanceMeters>{dist:.1f}</DistanceMeters>',
                      f'            <HeartRateBpm><Value>{hr}</Value></HeartRateBpm>', '          </Trackpoint>']
        lines += ['        </Track>', '      </Lap>']
    lines += ['    </Activity>', '  </Activities>', '</TrainingCenterDatabase>', '']
    return "\n".join(lines)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "resources/demo")
    folder.mkdir(parents=True, exist_ok=True)
    run = track(200, 9, 3.1, (46.0512, 14.5061), 900, 138, 7)
    ride = track(240, 10, 7.5, (46.3683, 14.1136), 2600, 124, 16)
    (folder / "demo1.tcx").write_text(tcx("Running", run, 3), encoding="utf-8")
    (folder / "demo2.tcx").write_text(tcx("Biking", ride, 4), encoding="utf-8")


if __name__ == "__main__":
    main()
