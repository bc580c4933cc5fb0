#!/usr/bin/env python3
"""Builds the example text logs in this folder from the developers' CSV data.

    python3 examples/make_logs.py [DATA_DIR]

DATA_DIR holds guichet_climb.csv and average_tracks_nl.csv (default:
../shared/data next to the repository). Writes, next to this script:

  guichet_climb_dmm.txt  three recordings of the Guichet climb, DMM mode
  average_tracks_utm.txt six short recordings in the Netherlands, UTM mode,
                         projected with GeographicLib's GeoConvert

Deterministic: the same input always gives the same bytes. Only the
standard library is used, plus the GeoConvert program (Debian package
geographiclib-tools) for the UTM log.
"""

import csv
import subprocess
import sys
from decimal import ROUND_HALF_EVEN, Decimal
from pathlib import Path

HERE = Path(__file__).resolve().parent

# Recordings of the climb that go into the DMM log, all east to west. Left
# out: guichet_asc_strava_20220209 (a re-export of the watch's recording, not
# an independent trace) and guichet_dsc_strava_20220105 (the other direction,
# partly on another street).
GUICHET_TRACES = [
    "guichet_asc_suunto_20220209",
    "guichet_asc_orux_20220209",
    "guichet_asc_strava_20220106",
]
# The altimeter of the 2022-01-06 recording reads about 175 m low (negative
# elevations, which a log line cannot hold); its elevations are raised by
# that much, which puts them in the range of the other two recordings.
ELEVATION_OFFSET = {"guichet_asc_strava_20220106": Decimal(175)}

MINUTE_PLACES = Decimal("0.000001")  # 1e-6 minute, about 2 mm


def read_traces(path):
    traces = {}
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            traces.setdefault(row["trace_id"], []).append(row)
    return traces


def log_time(iso):
    """2022-02-09T08:30:53Z -> 09.02.2022 08:30:53 (fractions kept)."""
    if not iso:
        return "--.--.---- --:--:--"
    date, time = iso.rstrip("Z").split("T")
    year, month, day = date.split("-")
    return f"{day}.{month}.{year} {time}"


def dmm(value, positive, negative, degree_digits):
    """A signed decimal degree text as hemisphere, degrees and minutes."""
    d = Decimal(value)
    letter = positive if d >= 0 else negative
    d = abs(d)
    degrees = int(d)
    minutes = ((d - degrees) * 60).quantize(MINUTE_PLACES, rounding=ROUND_HALF_EVEN)
    if minutes >= 60:
        degrees += 1
        minutes -= 60
    return f"{letter}{degrees:0{degree_digits}d} {minutes:09.6f}"


def write_dmm_log(data_dir):
    traces = read_traces(data_dir / "guichet_climb.csv")
    lines = ["Grid\tLat/Lon hddd mm.mmmmmm'", "Datum\tWGS 84", "", "M DMM"]
    for trace in GUICHET_TRACES:
        rows = traces[trace]
        lines.append(f"N New Track Log Start - {trace}, {len(rows)}")
        offset = ELEVATION_OFFSET.get(trace, Decimal(0))
        for r in rows:
            elevation = Decimal(r["ele"]) + offset
            if elevation < 0:
                sys.exit(f"{trace}: negative elevation {elevation} cannot be written")
            lines.append(
                f"T {dmm(r['lat'], 'N', 'S', 2)} {dmm(r['lon'], 'E', 'W', 3)} "
                f"{log_time(r['time'])}; {elevation}; 0;"
            )
    out = HERE / "guichet_climb_dmm.txt"
    out.write_text("\n".join(lines) + "\n", encoding="ascii")
    return out


def write_utm_log(data_dir):
    traces = read_traces(data_dir / "average_tracks_nl.csv")
    lines = ["Grid\tUTM", "Datum\tWGS 84", "", "M UTM"]
    for trace, rows in traces.items():
        positions = "".join(f"{r['lat']} {r['lon']}\n" for r in rows)
        projected = subprocess.run(
            ["GeoConvert", "-u", "-p", "3"],  # zone, easting, northing to the millimetre
            input=positions,
            capture_output=True,
            text=True,
            check=True,
        ).stdout.split("\n")
        lines.append(f"N New Track Log Start - {trace}, {len(rows)}")
        for row, utm in zip(rows, projected):
            zone, easting, northing = utm.split()
            if zone != "32n":
                sys.exit(f"{trace}: unexpected zone {zone}")
            # The tracks carry neither time nor elevation.
            lines.append(f"T 32U {easting} {northing} --.--.---- --:--:--; 0.0; 0;")
    out = HERE / "average_tracks_utm.txt"
    out.write_text("\n".join(lines) + "\n", encoding="ascii")
    return out


def main():
    data_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE.parent.parent / "shared" / "data"
    for out in (write_dmm_log(data_dir), write_utm_log(data_dir)):
        print(f"wrote {out}")


if __name__ == "__main__":
    main()
