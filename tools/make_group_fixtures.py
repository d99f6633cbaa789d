#!/usr/bin/env python3
"""Writes a keyed archive of the user's own activity groups, as an older document stored
them under "customActivityGroups", with Python's plistlib into tests/data/library: filters
with key paths of older versions, a nested group, an image name that is no plain resource
name and one filter that holds a function expression, which a reader must refuse without
losing the other groups. Run it again only when the fixture is meant to change:
tools/make_group_fixtures.py [output folder]"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_predicate_fixtures import EXPRESSION, OPERATOR, Predicates  # noqa: E402

NODE = ("ActivityGroupNode", "NSObject")


def node(a, title, value, group_type=18, sort_key=0, predicate=None, children=(), **keys):
    fields = {
        "nodes": a.array(children, ("NSMutableArray", "NSArray", "NSObject")),
        "groupType": group_type,
        "title": a.add(title),
        "sortKey": sort_key,
        "isFixedNode": False,
        "usageCounter": 0,
        "usageDistance": 0.0,
        "usageDuration": 0.0,
        "showsProgress": False,
        "isGroupRoot": False,
    }
    if value is not None:
        fields["value"] = a.add(value)
    if predicate is not None:
        fields["predicate"] = predicate
    fields.update(keys)
    return a.obj(NODE, **fields)


def custom_groups(path):
    a = Predicates()
    c = a.add
    greater = a.operator("NSComparisonPredicateOperator", OPERATOR, NSOperatorType=2, NSVariant=2, NSOptions=0)
    contains = a.operator("NSInPredicateOperator", OPERATOR, NSOperatorType=99, NSFlags=1)
    equal = a.operator("NSEqualityPredicateOperator", OPERATOR, NSOperatorType=4, NSNegate=False, NSOptions=0)

    longer = a.compound(1, [a.comparison(a.key_path("distance"), greater, a.constant(c(10000)))])
    much_longer = a.compound(1, [a.comparison(a.key_path("distance"), greater, a.constant(c(20000)))])
    # Older versions filtered by "notes.string" and "temperature".
    hills = a.compound(1, [a.comparison(a.key_path("notes.string"), contains, a.constant(c("hill")))])
    warm = a.comparison(a.key_path("temperature"), greater, a.constant(c(20)))
    now = a.obj(("NSFunctionExpression",) + EXPRESSION, NSExpressionType=4, NSSelectorName=c("now"),
                NSOperand=a.constant(c("NSDate")), NSArguments=a.array([]))
    broken = a.comparison(now, equal, a.constant(c(1)))

    groups = [
        node(a, "Long", "A1B2", sort_key=4, predicate=longer,
             children=[node(a, "Very long", "", sort_key=9, predicate=much_longer, imageName=c("../../etc/passwd"))]),
        node(a, "Hills", "C3D4", sort_key=7, predicate=hills, imageName=c("ccflag_%@_ch")),
        node(a, "Broken", "E5F6", sort_key=1, predicate=broken),
        node(a, "Warm", "G7H8", sort_key=2, predicate=warm),
    ]
    root = node(a, "Old title", "custom:", sort_key=18, children=groups, isGroupRoot=True)
    a.write(path, {"customActivityGroups": root})


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data",
                                                                   "library")
    os.makedirs(folder, exist_ok=True)
    custom_groups(os.path.join(folder, "custom-groups.archive"))


if __name__ == "__main__":
    main()
