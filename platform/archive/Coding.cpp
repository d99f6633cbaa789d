/*
 * Holds the process-wide class registry behind the free functions declared with Coding. A single
 * Registry, built on first use, keeps the registered classes alongside a fixed table of standard
 * archive classes and their superclasses. Every access takes its shared_mutex, and only
 * registration takes it exclusively. Superclass chains are walked through the registered classes
 * first and the standard table second.
 */
#include "platform/archive/Coding.h"

#include <QHash>
#include <mutex>
#include <shared_mutex>

namespace platform {

namespace {

struct Registry {
    std::shared_mutex lock;
    // Registered classes by name. A name here shadows the same name in standardSuperclass when
    // chains are walked.
    QHash<QString, std::shared_ptr<const CodingClass>> classes;
    // Standard archive classes mapped to their superclass. NSObject maps to an empty name, which
    // ends a chain.
    QHash<QString, QString> standardSuperclass;

    Registry()
    {
        using namespace ArchiveClass;
        const QString value = QStringLiteral("NSValue");
        const std::pair<QString, QString> standard[] = {
            {Object, QString()},
            {String, Object}, {MutableString, String},
            {value, Object}, {Number, value}, {DecimalNumber, Number},
            {Data, Object}, {MutableData, Data},
            {ArchiveClass::Date, Object},
            {Array, Object}, {MutableArray, Array},
            {Set, Object}, {MutableSet, Set},
            {OrderedSet, Object}, {MutableOrderedSet, OrderedSet},
            {Dictionary, Object}, {MutableDictionary, Dictionary},
            {Null, Object}, {Uuid, Object}, {Url, Object}, {Color, Object},
            {AttributedString, Object}, {MutableAttributedString, AttributedString},
            {QStringLiteral("NSShadow"), Object}, {QStringLiteral("NSTextAttachment"), Object},
            {QStringLiteral("NSCursor"), Object}, {QStringLiteral("NSTextTab"), Object},
            {QStringLiteral("NSTextList"), Object},
        };
        for (const auto& [name, superclass] : standard)
            standardSuperclass.insert(name, superclass);
    }

    // Caller holds the lock. Empty when unknown; a cycle of superclasses ends the chain.
    QStringList chain(const QString& className) const
    {
        QStringList result;
        QString current = className;
        // Stops at an empty superclass, after 64 names, or on a name already seen, so a superclass
        // cycle still ends. For example, NSMutableArray gives NSMutableArray, NSArray, NSObject.
        while (!current.isEmpty() && result.size() < 64 && !result.contains(current)) {
            const auto registered = classes.constFind(current);
            QString superclass;
            if (registered != classes.cend())
                superclass = (*registered)->superclass;
            else if (const auto standard = standardSuperclass.constFind(current); standard != standardSuperclass.cend())
                superclass = *standard;
            else
                return result.isEmpty() ? QStringList() : result;
            result.append(current);
            current = superclass;
        }
        return result;
    }
};

Registry& registry()
{
    // Constructed on the first call of registry().
    static Registry instance;
    return instance;
}

} // namespace

void registerCodingClass(CodingClass codingClass)
{
    Registry& r = registry();
    std::unique_lock guard(r.lock);
    // The key is copied first because the same call moves codingClass, and the order in which
    // arguments are evaluated is unspecified.
    const QString name = codingClass.name;
    r.classes.insert(name, std::make_shared<const CodingClass>(std::move(codingClass)));
}

std::shared_ptr<const CodingClass> registeredCodingClass(const QString& name)
{
    Registry& r = registry();
    std::shared_lock guard(r.lock);
    return r.classes.value(name);
}

QStringList classChain(const QString& className)
{
    Registry& r = registry();
    std::shared_lock guard(r.lock);
    return r.chain(className);
}

bool isKnownClass(const QString& className)
{
    Registry& r = registry();
    std::shared_lock guard(r.lock);
    // True for registered and standard names alike.
    return r.classes.contains(className) || r.standardSuperclass.contains(className);
}

bool isKindOfClass(const QString& className, const QString& ancestor)
{
    // Equal names match without a lookup, so even a class unknown to both tables counts as kind of
    // itself.
    if (className == ancestor)
        return true;
    return classChain(className).contains(ancestor);
}

} // namespace platform
