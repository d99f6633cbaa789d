#pragma once

#include "src/core/library/TarvikActivityType.h"

#include <QList>
#include <QStringList>

class QZColorList;

// The activity types every document starts with, and those later versions added, as
// one compiled table in list order. Built-in ids are the English names, so the same
// built-in type has the same id in every document.

// The versions that added types, oldest first; an archive without a version's flag
// ("updated_v" + version) gains that version's types when read.
const QList<int>& builtInActivityTypeVersions();

// A new store's types: the base list, each version's list in order, then "Other".
QList<TarvikActivityType::Ref> defaultActivityTypes(TarvikActivityTypes* owner, const QZColorList& colors);
// The types a version added, in list order (empty for a version that added none).
QList<TarvikActivityType::Ref> defaultActivityTypesAddedInVersion(int version, TarvikActivityTypes* owner,
                                                                  const QZColorList& colors);

// The ids whose speeds a new store shows as pace.
const QStringList& defaultIdsOfTypesUsingPace();

// "atb_" and the name in lower case without blanks and hyphens.
QString defaultImageNameForTypeName(const QString& name);
