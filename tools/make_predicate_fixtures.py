#!/usr/bin/env python3
"""Writes keyed archives of predicates with Python's plistlib, in the platform's
classes and keys, into tests/data/predicate: one filter as a document stores it and
a few that hold forms a reader must refuse. Run it again only when the fixtures are
meant to change:  tools/make_predicate_fixtures.py [output folder]"""

import os
import sys

from make_archive_fixtures import Archive

PREDICATE = ("NSPredicate", "NSObject")
EXPRESSION = ("NSExpression", "NSObject")
OPERATOR = ("NSPredicateOperator", "NSObject")
STRING_OPERATOR = ("NSStringPredicateOperator",) + OPERATOR


class Predicates(Archive):
    def key_path(self, path):
        specifier = self.obj(("NSKeyPathSpecifierExpression",) + EXPRESSION, NSExpressionType=10, NSKeyPath=self.add(path))
        selector = "valueForKeyPath:" if "." in path else "valueForKey:"
        return self.obj(("NSKeyPathExpression", "NSFunctionExpression") + EXPRESSION, NSExpressionType=3,
                        NSSelectorName=self.add(selector), NSOperand=self.obj(("NSSelfExpression",) + EXPRESSION, NSExpressionType=1),
                        NSArguments=self.array([specifier]))

    def constant(self, value=None):
        keys = {"NSExpressionType": 0}
        if value is not None:
            keys["NSConstantValue"] = value
        return self.obj(("NSConstantValueExpression",) + EXPRESSION, **keys)

    def operator(self, cls, chain, **keys):
        keys.setdefault("NSModifier", 0)
        return self.obj((cls,) + chain, **keys)

    def comparison(self, left, op, right):
        return self.obj(("NSComparisonPredicate",) + PREDICATE, NSLeftExpression=left, NSPredicateOperator=op,
                        NSRightExpression=right)

    def compound(self, kind, subpredicates):
        return self.obj(("NSCompoundPredicate",) + PREDICATE, NSCompoundPredicateType=kind,
                        NSSubpredicates=self.array(subpredicates))


def group_filter(path):
    a = Predicates()
    c = a.add
    greater = a.operator("NSComparisonPredicateOperator", OPERATOR, NSOperatorType=2, NSVariant=2, NSOptions=0)
    contains = a.operator("NSInPredicateOperator", OPERATOR, NSOperatorType=99, NSFlags=1)
    equal = a.operator("NSEqualityPredicateOperator", OPERATOR, NSOperatorType=4, NSNegate=False, NSOptions=0)
    at_least = a.operator("NSComparisonPredicateOperator", OPERATOR, NSOperatorType=3, NSVariant=3, NSOptions=0)
    begins = a.operator("NSSubstringPredicateOperator", STRING_OPERATOR, NSOperatorType=8, NSFlags=3, NSPosition=0)
    any_equal = a.operator("NSEqualityPredicateOperator", OPERATOR, NSOperatorType=4, NSModifier=2, NSNegate=False, NSOptions=1)
    not_equal = a.operator("NSEqualityPredicateOperator", OPERATOR, NSOperatorType=5, NSNegate=True, NSOptions=0)
    less = a.operator("NSComparisonPredicateOperator", OPERATOR, NSOperatorType=0, NSVariant=0, NSOptions=0)
    between = a.operator("NSBetweenPredicateOperator", OPERATOR, NSOperatorType=100)
    date = a.obj(("NSDate", "NSObject"), **{"NS.time": 700000000.0})
    bounds = a.obj(("NSAggregateExpression",) + EXPRESSION, NSExpressionType=14,
                   NSCollection=a.array([a.constant(c(1000)), a.constant(c(50000))]))
    root = a.compound(1, [
        a.comparison(a.key_path("distance"), greater, a.constant(c(5000))),
        a.comparison(a.key_path("notes"), contains, a.constant(c("hill"))),
        a.comparison(a.key_path("rating"), equal, a.constant()),
        a.comparison(a.key_path("weatherData.temperature"), at_least, a.constant(c(10.5))),
        a.compound(0, [a.comparison(a.key_path("retired"), equal, a.constant(c(True)))]),
        a.compound(2, [a.comparison(a.key_path("location"), begins, a.constant(c("zur"))),
                       a.obj(("NSFalsePredicate",) + PREDICATE)]),
        a.comparison(a.key_path("tags"), any_equal, a.constant(c("hills"))),
        a.comparison(a.key_path("brand"), not_equal, a.constant(c("Acme"))),
        a.comparison(a.key_path("date"), less, a.constant(date)),
        a.comparison(a.key_path("distance"), between, bounds),
        a.obj(("NSTruePredicate",) + PREDICATE),
    ])
    a.write(path, {"root": root})


def refused(folder):
    equal = lambda a: a.operator("NSEqualityPredicateOperator", OPERATOR, NSOperatorType=4, NSNegate=False, NSOptions=0)

    a = Predicates()
    function = a.obj(("NSFunctionExpression",) + EXPRESSION, NSExpressionType=4, NSSelectorName=a.add("now"),
                     NSOperand=a.constant(a.add("NSDate")), NSArguments=a.array([]))
    a.write(os.path.join(folder, "refused-function.archive"),
            {"root": a.comparison(function, equal(a), a.constant(a.add(1)))})

    a = Predicates()
    path = a.key_path("distance")
    a.objects[path.data]["NSSelectorName"] = a.add("removeAllObjects")
    a.write(os.path.join(folder, "refused-keypath-selector.archive"),
            {"root": a.comparison(path, equal(a), a.constant(a.add(1)))})

    a = Predicates()
    variable = a.obj(("NSVariableExpression",) + EXPRESSION, NSExpressionType=2, NSVariable=a.add("limit"))
    inner = a.comparison(a.key_path("distance"), equal(a), variable)
    a.write(os.path.join(folder, "refused-variable.archive"), {"root": a.compound(1, [inner])})

    a = Predicates()
    custom = a.operator("NSCustomPredicateOperator", OPERATOR, NSOperatorType=11, NSSelectorName=a.add("isEqual:"))
    a.write(os.path.join(folder, "refused-custom-selector.archive"),
            {"root": a.comparison(a.key_path("distance"), custom, a.constant(a.add(1)))})

    a = Predicates()
    a.write(os.path.join(folder, "refused-block.archive"), {"root": a.obj(("NSBlockPredicate",) + PREDICATE)})


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "predicate")
    os.makedirs(folder, exist_ok=True)
    group_filter(os.path.join(folder, "group-filter.archive"))
    refused(folder)


if __name__ == "__main__":
    main()
