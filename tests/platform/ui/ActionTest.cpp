/*
 * Checks how actions travel. An action with no target walks a chain from the key window's first
 * responder through its views, the window, its delegate, the window controller and that
 * controller's next target. It then goes on through the main window's chain, the application
 * delegate and the document controller. An explicit target comes first until it is destroyed, view
 * controllers patch themselves into the chain, and class action tables chain to their base tables.
 * Answering wraps any responder type, so a test can switch single actions on and off through its
 * answers set and see in a shared journal who performed each one.
 */
#include "platform/core/Beep.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowController.h"

#include "UiTestSupport.h"

#include <QSet>

using namespace platform;

namespace {

// Answers the actions in `answers`, noting who performed what and with which sender.
template <class Base>
class Answering : public Base {
public:
    // Forwards the remaining arguments to Base's constructor, so the same wrapper serves windows,
    // views, controllers and plain targets; journal is held by reference and must outlive the
    // object.
    template <class... Args>
    explicit Answering(QString name, QStringList& journal, Args&&... args)
        : Base(std::forward<Args>(args)...), name(std::move(name)), journal(journal)
    {
    }
    // Claims an action when it is in answers and otherwise defers to Base, so the wrapped type's
    // own action table still counts.
    bool respondsToAction(const QString& action) const override { return answers.contains(action) || Base::respondsToAction(action); }
    bool performAction(const QString& action, const ActionArgument& argument) override
    {
        if (!answers.contains(action))
            return Base::performAction(action, argument);
        // Only actions taken here are journaled under this object's name, and the sender is kept
        // so a test can check which item fired.
        journal << name;
        sender = argument.sender();
        return true;
    }
    QString name;
    QStringList& journal;
    QSet<QString> answers;
    Weakable* sender = nullptr;
};

// These empty types join delegate interfaces with ActionTarget so that Answering can wrap them.
class Target : public ActionTarget {};
class AppDelegate : public ApplicationDelegate, public ActionTarget {};
class WinDelegate : public WindowDelegate, public ActionTarget {};

class FocusView : public Answering<View> {
public:
    using Answering<View>::Answering;
    // Returns true so the view can become a window's first responder, where the chain starts.
    bool acceptsFirstResponder() const override { return true; }
};

// An application delegate that refuses one command in validation.
class ValidatingDelegate : public ApplicationDelegate, public ActionTarget, public MenuItemValidation {
    PLATFORM_ACTION_TABLE
public:
    void newDocument() { ++created; }
    void importFiles(const ActionArgument& argument) { importedBy = argument.senderAs<MenuItem>(); }
    // Refuses only importFiles:, and only while importAllowed is false; every other item passes
    // this validation.
    bool validateMenuItem(MenuItem& item) override { return item.action() != QStringLiteral("importFiles:") || importAllowed; }
    int created = 0;
    MenuItem* importedBy = nullptr;
    bool importAllowed = false;
};

const ActionTable& ValidatingDelegate::staticActionTable()
{
    // Built once on the first call. Starting from ActionTarget's table keeps its entries, then
    // newDocument: is bound to a method with no argument and importFiles: to one that takes the
    // ActionArgument.
    static const ActionTable table = ActionTableBuilder<ValidatingDelegate>(&ActionTarget::staticActionTable())
                                         .action(QStringLiteral("newDocument:"), &ValidatingDelegate::newDocument)
                                         .action(QStringLiteral("importFiles:"), &ValidatingDelegate::importFiles)
                                         .build();
    return table;
}

// A class table chained to its base class's.
class BaseEditor : public View {
    PLATFORM_ACTION_TABLE
public:
    virtual void copy() { log << QStringLiteral("base copy"); }
    void paste() { log << QStringLiteral("base paste"); }
    QStringList log;
};

class DerivedEditor : public BaseEditor {
    PLATFORM_ACTION_TABLE
public:
    void copy() override { log << QStringLiteral("derived copy"); }
    void selectAll() { log << QStringLiteral("select all"); }
};

const ActionTable& BaseEditor::staticActionTable()
{
    // copy: is bound through a pointer to the virtual BaseEditor::copy, so on a DerivedEditor this
    // entry runs the override, as the last test expects.
    static const ActionTable table = ActionTableBuilder<BaseEditor>(&View::staticActionTable())
                                         .action(QStringLiteral("copy:"), &BaseEditor::copy)
                                         .action(QStringLiteral("paste:"), &BaseEditor::paste)
                                         .build();
    return table;
}

const ActionTable& DerivedEditor::staticActionTable()
{
    // Lists only selectAll: and inherits copy: and paste: through the base table; BaseEditor's own
    // table never sees selectAll:.
    static const ActionTable table = ActionTableBuilder<DerivedEditor>(&BaseEditor::staticActionTable())
                                         .action(QStringLiteral("selectAll:"), &DerivedEditor::selectAll)
                                         .build();
    return table;
}

} // namespace

class ActionTest : public tarvik::test::UiTest {};

TEST_F(ActionTest, AnActionWithoutTargetGoesToTheFirstTakerInTheChainOrder)
{
    QStringList journal;
    const QString act = QStringLiteral("act:");
    Answering<Window> key(QStringLiteral("key window"), journal, QRectF(0, 0, 200, 100));
    Answering<Window> main(QStringLiteral("main window"), journal, QRectF(0, 200, 200, 100));
    auto* container = new Answering<View>(QStringLiteral("container"), journal, QRectF(0, 0, 200, 100));
    auto* focused = new FocusView(QStringLiteral("focused"), journal, QRectF(0, 0, 50, 50));
    key.contentView()->addSubview(container);
    container->addSubview(focused);
    key.makeFirstResponder(focused);
    auto* mainFocused = new FocusView(QStringLiteral("main focused"), journal, QRectF(0, 0, 50, 50));
    main.contentView()->addSubview(mainFocused);
    main.makeFirstResponder(mainFocused);
    Answering<WinDelegate> keyDelegate(QStringLiteral("key delegate"), journal);
    key.setDelegate(&keyDelegate);
    Answering<WindowController> controller(QStringLiteral("key controller"), journal, &key);
    Answering<Target> document(QStringLiteral("document"), journal);
    controller.setNextActionTarget(&document);
    Answering<AppDelegate> appDelegate(QStringLiteral("application delegate"), journal);
    Answering<Target> documentController(QStringLiteral("document controller"), journal);
    Application& application = Application::shared();
    application.setDelegate(&appDelegate);
    application.setDocumentControllerTarget(&documentController);
    key.makeKeyWindow();
    main.makeMainWindow();
    ASSERT_TRUE(key.isKeyWindow());
    ASSERT_TRUE(main.isMainWindow());

    // The takers in the order the chain is expected to visit them; both content views are plain
    // View objects that never answer act:, so they are left out.
    std::vector<QSet<QString>*> order{&focused->answers,     &container->answers,  &key.answers,
                                      &keyDelegate.answers,  &controller.answers,  &document.answers,
                                      &mainFocused->answers, &main.answers,        &appDelegate.answers,
                                      &documentController.answers};
    // At first every taker answers act:, so only the first one in the chain should perform it.
    for (QSet<QString>* answers : order)
        answers->insert(act);
    const QStringList expected{"focused",      "container",   "key window",           "key delegate",
                               "key controller", "document",  "main focused",         "main window",
                               "application delegate", "document controller"};
    // Each round expects exactly the first remaining taker to perform the action and then
    // withdraws its answer, so the next round shows the next link; ten takers give ten rounds,
    // ending with the document controller.
    for (size_t i = 0; i < order.size(); ++i) {
        journal.clear();
        EXPECT_TRUE(application.sendAction(act, nullptr, nullptr));
        EXPECT_EQ(journal, QStringList{expected[static_cast<int>(i)]});
        order[i]->remove(act);
    }
    // Once nobody answers, sendAction returns false and exactly one beep is counted, measured as a
    // difference so earlier beeps do not matter.
    const int beeps = beepCount();
    journal.clear();
    EXPECT_FALSE(application.sendAction(act, nullptr, nullptr)); // nobody answers
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(beepCount() - beeps, 1);
}

TEST_F(ActionTest, APatchedInViewControllerSitsBetweenItsViewAndTheFormerNextResponder)
{
    QStringList journal;
    Window window(QRectF(0, 0, 200, 100));
    auto* superview = new Answering<View>(QStringLiteral("superview"), journal, QRectF(0, 0, 200, 100));
    auto* view = new FocusView(QStringLiteral("view"), journal, QRectF(0, 0, 50, 50));
    window.contentView()->addSubview(superview);
    superview->addSubview(view);
    window.makeFirstResponder(view);
    window.makeKeyWindow();
    auto controller = std::make_unique<Answering<ViewController>>(QStringLiteral("controller"), journal);
    controller->setView(view);
    // Inserts the controller between the view and its former next responder, the superview.
    controller->patchResponderChain();
    EXPECT_EQ(view->nextResponder(), controller.get());
    EXPECT_EQ(controller->nextResponder(), superview);
    controller->patchResponderChain(); // once only
    EXPECT_EQ(controller->nextResponder(), superview);

    controller->answers.insert(QStringLiteral("select:"));
    superview->answers.insert(QStringLiteral("select:"));
    // Both the controller and the superview answer select:, and only the nearer controller should
    // be journaled.
    Application::shared().sendAction(QStringLiteral("select:"), nullptr, nullptr);
    EXPECT_EQ(journal, QStringList{"controller"});

    controller.reset(); // the chain closes behind a controller that goes away
    EXPECT_EQ(view->nextResponder(), superview);
    journal.clear();
    Application::shared().sendAction(QStringLiteral("select:"), nullptr, nullptr);
    EXPECT_EQ(journal, QStringList{"superview"});
}

TEST_F(ActionTest, AGivenTargetTakesTheActionAndADestroyedOneIsNoTarget)
{
    QStringList journal;
    Window window(QRectF(0, 0, 200, 100));
    auto* focused = new FocusView(QStringLiteral("focused"), journal, QRectF(0, 0, 50, 50));
    focused->answers.insert(QStringLiteral("open:"));
    window.contentView()->addSubview(focused);
    window.makeFirstResponder(focused);
    window.makeKeyWindow();
    auto target = std::make_unique<Answering<Target>>(QStringLiteral("target"), journal);
    target->answers.insert(QStringLiteral("open:"));
    auto item = MenuItem::make(QStringLiteral("Open"), QStringLiteral("open:"));
    // The test expects the item to lose this target when the target is destroyed, after which the
    // item falls back to the untargeted chain, where focused answers open:.
    item->setTarget(target.get());

    Menu menu;
    menu.addItem(item);
    menu.performActionForItemAtIndex(0);
    EXPECT_EQ(journal, QStringList{"target"});
    // The argument's sender is the menu item that fired.
    EXPECT_EQ(target->sender, item.get());
    target.reset();
    EXPECT_EQ(item->target(), nullptr);
    menu.performActionForItemAtIndex(0);
    EXPECT_EQ(journal, (QStringList{"target", "focused"}));
}

TEST_F(ActionTest, WithNoWindowTheApplicationDelegateAnswersAndValidatesMenuItems)
{
    ValidatingDelegate delegate;
    Application::shared().setDelegate(&delegate);
    // No key window exists, so untargeted actions can only reach the application delegate.
    ASSERT_EQ(Application::shared().keyWindow(), nullptr);

    EXPECT_TRUE(Application::shared().sendAction(QStringLiteral("newDocument:"), nullptr, nullptr));
    EXPECT_EQ(delegate.created, 1);
    EXPECT_TRUE(Application::shared().tryToPerform(QStringLiteral("newDocument:"), nullptr));
    EXPECT_EQ(delegate.created, 2);

    auto fileMenu = Menu::make(QStringLiteral("File"));
    MenuItem* create = fileMenu->addItem(QStringLiteral("New"), QStringLiteral("newDocument:"), QStringLiteral("n"));
    MenuItem* import = fileMenu->addItem(QStringLiteral("Import…"), QStringLiteral("importFiles:"), QStringLiteral("i"));
    MenuItem* orphan = fileMenu->addItem(QStringLiteral("Close"), QStringLiteral("performClose:"));
    // An item is expected enabled only when something answers its action and validation accepts
    // it: New passes, Import… is refused by the delegate and Close has no taker.
    fileMenu->update();
    EXPECT_TRUE(create->isEnabled());
    EXPECT_FALSE(import->isEnabled()); // the delegate's validation refuses it
    EXPECT_FALSE(orphan->isEnabled()); // nobody answers it
    delegate.importAllowed = true;
    fileMenu->update();
    EXPECT_TRUE(import->isEnabled());
    // Index 1 is Import…, and the delegate records the item as the sender it received.
    fileMenu->performActionForItemAtIndex(1);
    EXPECT_EQ(delegate.importedBy, import);
}

TEST_F(ActionTest, ClassTablesChainToTheirBaseClassTables)
{
    DerivedEditor editor;
    EXPECT_TRUE(editor.respondsToAction(QStringLiteral("copy:")));
    EXPECT_TRUE(editor.respondsToAction(QStringLiteral("paste:")));
    EXPECT_TRUE(editor.respondsToAction(QStringLiteral("selectAll:")));
    EXPECT_FALSE(editor.respondsToAction(QStringLiteral("cut:")));
    EXPECT_FALSE(editor.respondsToAction(QString()));
    // copy: resolves through BaseEditor's entry, yet the log shows "derived copy" because the
    // member pointer dispatches virtually.
    editor.performAction(QStringLiteral("copy:"), nullptr); // the base's entry calls the override
    editor.performAction(QStringLiteral("paste:"), nullptr);
    editor.performAction(QStringLiteral("selectAll:"), nullptr);
    // An action found in no table is refused and leaves the log untouched.
    EXPECT_FALSE(editor.performAction(QStringLiteral("cut:"), nullptr));
    EXPECT_EQ(editor.log, (QStringList{"derived copy", "base paste", "select all"}));
    BaseEditor base;
    // A base table never gains the entries a derived class adds.
    EXPECT_FALSE(base.respondsToAction(QStringLiteral("selectAll:")));
}
