#!/usr/bin/env python3
"""Selects the GeoNames place rows that become the cities of the place index.

Input and output are GeoNames place tables (19 tab-separated fields per row).
Kept: seats of first- and second-order divisions (PPLA, PPLA2), national capitals
(PPLC, written as PPLA: a capital is the seat of the division it lies in, but
GeoNames gives it only the capital code) and lower-order seats (PPLA3..PPLA5) with
at least --min-population inhabitants.
"""
import argparse


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("places")
    parser.add_argument("output")
    parser.add_argument("--min-population", type=int, default=5000)
    args = parser.parse_args()

    kept = 0
    with open(args.places, encoding="utf-8") as source, \
            open(args.output, "w", encoding="utf-8") as out:
        for line in source:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 19 or fields[6] != "P":
                continue
            code = fields[7]
            population = int(fields[14] or 0)
            if code == "PPLC":
                fields[7] = "PPLA"
            elif code in ("PPLA3", "PPLA4", "PPLA5"):
                if population < args.min_population:
                    continue
            elif code not in ("PPLA", "PPLA2"):
                continue
            out.write("\t".join(fields) + "\n")
            kept += 1
    print("%d places" % kept)


if __name__ == "__main__":
    main()
