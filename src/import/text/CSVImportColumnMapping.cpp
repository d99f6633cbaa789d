/*
 * Builds CSVImportColumnMapping values: each factory sets the key and a few fields, leaving the
 * rest at the struct's defaults. Most factories start from columnMappingWithKeyContext or
 * columnMappingWithKeyIsDate and then set one more field, so a flag only one factory sets stays
 * false in mappings made by the others. A value factor is set only where a factory takes it or
 * sets it, and a context only where one is passed.
 */
#include "src/import/text/CSVImportColumnMapping.h"

// Sets the key and four fields; the context stays null and the shift 0.
CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyIsDate(const QString& key, bool isInt,
                                                                          bool isDouble, bool isDate,
                                                                          double valueFactor)
{
    CSVImportColumnMapping mapping;
    mapping.key = key;
    mapping.isInt = isInt;
    mapping.isDouble = isDouble;
    mapping.isDate = isDate;
    mapping.valueFactor = valueFactor;
    return mapping;
}

// Built with isDate false, so this factory gives an epoch date mapping that is not also a plain
// date.
CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyIsEpochDate(const QString& key, bool isInt,
                                                                               bool isDouble, bool isEpochDate,
                                                                               double valueFactor)
{
    CSVImportColumnMapping mapping = columnMappingWithKeyIsDate(key, isInt, isDouble, false, valueFactor);
    mapping.isEpochDate = isEpochDate;
    return mapping;
}

// Used for track columns; isDate stays false and the context is the address passed in.
CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyIsCumulative(const QString& key, bool isInt,
                                                                                bool isDouble, bool isCumulative,
                                                                                double valueFactor,
                                                                                CSVImportContext context)
{
    CSVImportColumnMapping mapping = columnMappingWithKeyIsDate(key, isInt, isDouble, false, valueFactor);
    mapping.isCumulative = isCumulative;
    mapping.context = context;
    return mapping;
}

// The factor and shift keep their defaults of 0.
CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyIsInt(const QString& key, bool isInt,
                                                                         CSVImportContext context)
{
    CSVImportColumnMapping mapping = columnMappingWithKeyContext(key, context);
    mapping.isInt = isInt;
    return mapping;
}

CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyValueShift(const QString& key, bool isInt,
                                                                              qint64 valueShift,
                                                                              CSVImportContext context)
{
    // The factor is set to 1.0 because the mapping built here has 0; a value v then maps to v plus
    // the shift, so with 50, -2 becomes 48.
    CSVImportColumnMapping mapping = columnMappingWithKeyIsInt(key, isInt, context);
    mapping.valueFactor = 1.0;
    mapping.valueShift = valueShift;
    return mapping;
}

CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyIsDouble(const QString& key, bool isDouble,
                                                                            CSVImportContext context)
{
    // This and the three factories after it each add one flag to the key and context.
    CSVImportColumnMapping mapping = columnMappingWithKeyContext(key, context);
    mapping.isDouble = isDouble;
    return mapping;
}

CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyIsDateContext(const QString& key, bool isDate,
                                                                                 CSVImportContext context)
{
    CSVImportColumnMapping mapping = columnMappingWithKeyContext(key, context);
    mapping.isDate = isDate;
    return mapping;
}

CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyIsTimeInterval(const QString& key,
                                                                                  bool isTimeInterval,
                                                                                  CSVImportContext context)
{
    CSVImportColumnMapping mapping = columnMappingWithKeyContext(key, context);
    mapping.isTimeInterval = isTimeInterval;
    return mapping;
}

CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyIsArray(const QString& key, bool isArray,
                                                                           CSVImportContext context)
{
    CSVImportColumnMapping mapping = columnMappingWithKeyContext(key, context);
    mapping.isArray = isArray;
    return mapping;
}

// Only key and context; every flag stays false and the factor stays 0.
CSVImportColumnMapping CSVImportColumnMapping::columnMappingWithKeyContext(const QString& key,
                                                                           CSVImportContext context)
{
    CSVImportColumnMapping mapping;
    mapping.key = key;
    mapping.context = context;
    return mapping;
}
