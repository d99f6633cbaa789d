/*
 * Tests two helper groups. The first turns a menu item's key equivalent into modifier signs and a
 * key. The second sends an action along a responder chain or prints that chain to the log. The
 * Noting responder answers only the actions placed in its answers set and appends each call it
 * receives to a shared journal. The tests then compare that journal with the expected route.
 */
#include "platform/ui/InterfaceHelpers.h"

#include "support/LogCapture.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A responder that answers some actions and notes what reached it.
class Noting : public Responder {
public:
    // The journal is held by reference and must outlive the responder; all responders in a test
    // share one list.
    Noting(QString name, QStringList& journal) : name(std::move(name)), journal(journal) {}
    bool respondsToAction(const QString& action) const override { return answers.contains(action); }
    bool performAction(const QString& action, const ActionArgument& argument) override
    {
        // Records a call as "name:action=value", so the expected strings show both who took an
        // action and what argument it carried.
        journal << name + QLatin1Char(':') + action + QLatin1Char('=') + argument.value().toString();
        return true;
    }
    void noResponderFor(const QString& action) override { journal << name + QStringLiteral(" noResponderFor ") + action; }

    QString name;
    QStringList& journal;
    // The actions this responder claims to answer; it is empty by default, so the responder
    // answers nothing.
    QSet<QString> answers;
};

} // namespace

// The signs always come in the order ⌃⌥⇧⌘, whatever bits are set, and the key is upper-cased. With
// no modifiers the description is empty and the full text is the key alone.
TEST(MenuItemDescription, ModifierSignsInTheirOrderThenTheUpperCaseKey)
{
    struct Case {
        EventModifierFlags mask;
        QString key;
        QString modifiers;
        QString full;
    };
    const Case cases[] = {
        {CommandKeyMask | ShiftKeyMask, "i", QStringLiteral("⇧⌘"), QStringLiteral("⇧⌘I")},
        {0, "i", QString(), QStringLiteral("I")},
        {CommandKeyMask | OptionKeyMask, "i", QStringLiteral("⌥⌘"), QStringLiteral("⌥⌘I")},
        {ControlKeyMask | OptionKeyMask | ShiftKeyMask | CommandKeyMask, "k", QStringLiteral("⌃⌥⇧⌘"), QStringLiteral("⌃⌥⇧⌘K")},
    };
    for (const Case& c : cases) {
        MenuItem item(QStringLiteral("Item"), QStringLiteral("act:"), c.key);
        item.setKeyEquivalentModifierMask(c.mask);
        EXPECT_EQ(keyEquivalentModifierMaskDescription(item), c.modifiers) << c.full.toStdString();
        EXPECT_EQ(keyEquivalentDescription(item), c.full);
    }
}

TEST(ResponderForwarding, SkipsTheReceiverAndEndsInNoResponderFor)
{
    QStringList journal;
    Noting first("first", journal), second("second", journal), third("third", journal);
    first.setNextResponder(&second);
    second.setNextResponder(&third);
    first.answers = {"edit:"};
    third.answers = {"edit:"};

    // First answers edit: but is the receiver and is skipped, and second does not answer, so third
    // takes it with argument 7.
    sendActionToFirstResponderInResponderChain(first, "edit:", ActionArgument::value(7));
    EXPECT_EQ(journal, QStringList({"third:edit:=7"}));

    journal.clear();
    // No responder answers delete:, so noResponderFor is called on the last responder in the
    // chain, not on the receiver.
    sendActionToFirstResponderInResponderChain(first, "delete:", ActionArgument::value(1));
    EXPECT_EQ(journal, QStringList({"third noResponderFor delete:"}));

    journal.clear();
    sendActionToFirstResponderInResponderChain(third, "edit:", {}); // no next responder: the chain ends here
    EXPECT_EQ(journal, QStringList({"third noResponderFor edit:"}));
}

TEST(ResponderForwarding, DebugPrintLogsTheChainFromItsEnd)
{
    QStringList journal;
    Noting first("first", journal), second("second", journal);
    first.setNextResponder(&second);
    tarvik::test::LogCapture log;
    // Prints one log line per responder, starting from the end of the chain: second's address in
    // hex comes first, then a line naming the class.
    debugPrintNextResponderChain(first);
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("0x%1").arg(quintptr(&second), 0, 16)));
    EXPECT_TRUE(log.lines[1].endsWith(QStringLiteral(" (Noting")) || log.lines[1].contains(QStringLiteral("Noting")));
}
