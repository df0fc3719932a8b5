/*
 * Checks how delegates compare, call and describe themselves. Bind takes the method as a template
 * argument and the object as a pointer, so two delegates made apart are equal when method and
 * object match. AnyDelegate hides the signature but can be turned back into the typed form.
 * MulticastDelegate holds an ordered list of delegates and relies on the same equality to remove
 * one. A delegate bound to an engine object must notice its destruction and throw, even after the
 * memory is released, while BindOwned keeps a counted target alive.
 */
#include "engine/core/delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "tests/engine/test_object.h"

namespace {
// Add and Other share a signature, so only the identity of the method can tell their delegates
// apart.
struct Counter {
    int total = 0;
    void Add(int x) { total += x; }
    void Other(int x) { total -= x; }
};
}  // namespace

TEST(Delegate, SeparatelyMadeDelegatesOfOneMethodAndObjectAreEqual) {
    Counter a, b;
    auto d1 = engine::Bind<&Counter::Add>(&a);
    auto d2 = engine::Bind<&Counter::Add>(&a);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(d1.Hash(), d2.Hash());
    // Equality needs both parts to match: here the object differs, and on the next line the method
    // does.
    EXPECT_NE(d1, engine::Bind<&Counter::Add>(&b));
    EXPECT_NE(d1, engine::Bind<&Counter::Other>(&a));
    EXPECT_EQ(d1.MethodName(), "Add");
    d1(4);
    EXPECT_EQ(a.total, 4);
}

namespace engine_test {
struct Overloaded {
    int ints = 0;
    float floats = 0;
    // Both overloads are named Set, so a bare &Overloaded::Set is ambiguous as a template argument
    // and callers pick one with a static_cast.
    void Set(int v) { ints = v; }
    void Set(float v) { floats = v; }
    int Get() const { return ints; }
    std::string Name(const std::string& prefix) const { return prefix + "overloaded"; }
    template <class T>
    void Generic(T v) {
        ints += static_cast<int>(v);
    }
    static int Twice(int v) { return 2 * v; }
};
template <class T>
struct Holder {
    T last{};
    void Put(T v) { last = v; }
};
struct Described {
    void Run() {}
    std::string ToString() const { return "described"; }
};
// Without a ToString the target's text falls back to the type name.
struct Undescribed {
    void Run() {}
};
class Listener : public TestObject {
  public:
    using TestObject::TestObject;
    int calls = 0;
    void OnEvent(int) { ++calls; }
};
struct IHandler {
    virtual ~IHandler() = default;
    virtual void Handle(int v) = 0;
};
// IHandler is unrelated to TestObject, so a delegate bound through IHandler* has to find out from
// the object itself that an engine object stands behind it.
class HandlerObject : public TestObject, public IHandler {
  public:
    using TestObject::TestObject;
    int handled = 0;
    void Handle(int v) override { handled += v; }
};
struct First {
    virtual ~First() = default;
    int a = 0;
};
// The virtual destructors make both bases polymorphic, which is what allows the whole object to be
// found from a pointer to one base.
struct Second {
    virtual ~Second() = default;
    int hits = 0;
    void Hit() { ++hits; }
};
// First and Second both hold data, so the Second part lies at another address than the start of
// Both. Comparing raw pointers would take them for different targets.
struct Both : First, Second {};

int FreeAdd(int a, int b) {
    return a + b;
}
void FreeVoid() {}
}  // namespace engine_test

namespace {
using engine::AnyDelegate;
using engine::Delegate;
using namespace engine_test;

TEST(Delegate, AbsentDelegatesAreEqualAndThrowNullReference) {
    Delegate<void(int)> a, b(nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.IsAbsent());
    EXPECT_FALSE(a);
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_EQ(a.MethodName(), "");
    EXPECT_EQ(a.TypeText(), "");
    // An absent single delegate throws when called, whereas an empty multicast does nothing.
    EXPECT_THROW(a(1), engine::NullReferenceException);
    Counter c;
    EXPECT_NE(a, engine::Bind<&Counter::Add>(&c));
    // Binding to no object gives an absent delegate.
    EXPECT_TRUE(engine::Bind<&Counter::Add>(static_cast<Counter*>(nullptr)).IsAbsent());
}

TEST(Delegate, OverloadsChosenByAnExplicitSignatureAreDistinct) {
    Overloaded o;
    auto setInt = engine::Bind<static_cast<void (Overloaded::*)(int)>(&Overloaded::Set)>(&o);
    auto setFloat = engine::Bind<static_cast<void (Overloaded::*)(float)>(&Overloaded::Set)>(&o);
    static_assert(std::is_same_v<decltype(setInt), Delegate<void(int)>>);
    static_assert(std::is_same_v<decltype(setFloat), Delegate<void(float)>>);
    // The two typed delegates are of different C++ types, so they are wrapped in AnyDelegate to be
    // compared. They differ although object and method name are the same.
    EXPECT_NE(AnyDelegate(setInt), AnyDelegate(setFloat));
    EXPECT_EQ(setInt.MethodName(), "Set");
    EXPECT_EQ(setFloat.MethodName(), "Set");
    setInt(3);
    setFloat(2.5f);
    EXPECT_EQ(o.ints, 3);
    EXPECT_EQ(o.floats, 2.5f);
    EXPECT_EQ(setInt, (engine::Bind<static_cast<void (Overloaded::*)(int)>(&Overloaded::Set)>(&o)));
}

TEST(Delegate, ConstMethodsStaticFunctionsAndReferenceArguments) {
    Overloaded o;
    o.ints = 9;
    const Overloaded& view = o;
    // Binding through a const reference works because Get is const. The constness is not part of
    // the delegate's type, which is plain int().
    auto get = engine::Bind<&Overloaded::Get>(&view);
    static_assert(std::is_same_v<decltype(get), Delegate<int()>>);
    EXPECT_EQ(get(), 9);
    EXPECT_EQ(get, engine::Bind<&Overloaded::Get>(&o));  // same object, const or not
    EXPECT_EQ(get.TypeText(), "Func<int>");

    auto name = engine::Bind<&Overloaded::Name>(&o);
    EXPECT_EQ(name(std::string("the ")), "the overloaded");
    // Func lists the arguments first and the result last, and a const reference argument shows as
    // its plain type.
    EXPECT_EQ(name.TypeText(), "Func<string, string>");

    auto add = engine::BindStatic<&FreeAdd>();
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(add, engine::BindStatic<&FreeAdd>());
    EXPECT_EQ(add.Hash(), engine::BindStatic<&FreeAdd>().Hash());
    EXPECT_EQ(add.MethodName(), "FreeAdd");
    EXPECT_FALSE(add.HasTarget());
    EXPECT_EQ(add.TargetText(), "null");
    // Two int arguments and an int result give three entries. With no result the text is Action,
    // without brackets when there are no arguments either.
    EXPECT_EQ(add.TypeText(), "Func<int, int, int>");

    auto twice = engine::BindStatic<&Overloaded::Twice>();
    EXPECT_EQ(twice(4), 8);
    EXPECT_EQ(twice.MethodName(), "Twice");
    EXPECT_EQ(engine::BindStatic<&FreeVoid>().TypeText(), "Action");
}

TEST(Delegate, MethodNamesOfTemplates) {
    Overloaded o;
    auto generic = engine::Bind<&Overloaded::Generic<int>>(&o);
    EXPECT_EQ(generic.MethodName(), "Generic");
    generic(4);
    EXPECT_EQ(o.ints, 4);
    // Both instantiations report the name Generic, but each is a method of its own, so their
    // delegates differ.
    EXPECT_NE(AnyDelegate(generic), AnyDelegate(engine::Bind<&Overloaded::Generic<float>>(&o)));

    // A method of a class template is named by the method, not by the class.
    Holder<int> holder;
    auto put = engine::Bind<&Holder<int>::Put>(&holder);
    EXPECT_EQ(put.MethodName(), "Put");
    // The class name now holds nested angle brackets and a string type, none of which may end up
    // in the method name.
    Holder<Holder<std::string>> nested;
    EXPECT_EQ(engine::Bind<&Holder<Holder<std::string>>::Put>(&nested).MethodName(), "Put");
}

TEST(Delegate, CallablesEqualOnlyTheirOwnCopies) {
    int total = 0;
    auto lambda = [&total](int v) { total += v; };
    // A lambda has no method and object to compare, so each Callable gets an identity of its own.
    // Copies share it, while a second Callable made from the same lambda doesn't.
    auto a = Delegate<void(int)>::Callable(lambda);
    auto copy = a;
    auto b = Delegate<void(int)>::Callable(lambda);
    EXPECT_EQ(a, copy);
    EXPECT_EQ(a.Hash(), copy.Hash());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.MethodName(), "<lambda>");
    a(2);
    copy(3);
    // The lambda captures total by reference, so both calls add to the same variable: 2 + 3 = 5.
    EXPECT_EQ(total, 5);

    // Copies share the closure's state.
    auto counter = Delegate<int()>::Callable([n = 0]() mutable { return ++n; });
    auto counterCopy = counter;
    EXPECT_EQ(counter(), 1);
    // The first call raised the shared n to 1, so the copy goes on to 2. With a closure of its own
    // it would return 1.
    EXPECT_EQ(counterCopy(), 2);
    EXPECT_EQ(counter.TargetText(), "null");
}

TEST(Delegate, IdentityIsTheMostDerivedObject) {
    Both both;
    // The conversion to Second* moves the pointer to the Second part, so the two binds below start
    // from different addresses and must still agree in equality and hash.
    Second* asSecond = &both;
    auto viaBase = engine::Bind<&Second::Hit>(asSecond);
    auto viaDerived = engine::Bind<&Second::Hit>(&both);
    EXPECT_EQ(viaBase, viaDerived);
    EXPECT_EQ(viaBase.Hash(), viaDerived.Hash());
    viaDerived();
    EXPECT_EQ(both.hits, 1);

    std::unordered_set<AnyDelegate> set;
    Counter c;
    set.insert(engine::Bind<&Counter::Add>(&c));
    set.insert(engine::Bind<&Counter::Add>(&c));
    set.insert(engine::Bind<&Counter::Other>(&c));
    // Three inserts leave two entries: the second Add equals the first, while Other is a different
    // method.
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(engine::Bind<&Counter::Add>(&c)), 1u);
}

TEST(Delegate, AnyDelegateRoundTripAndTypeTest) {
    Counter c;
    auto typed = engine::Bind<&Counter::Add>(&c);
    AnyDelegate any = typed;
    EXPECT_TRUE(Delegate<void(int)>::IsOfType(any));
    EXPECT_FALSE(Delegate<void(float)>::IsOfType(any));
    // The whole signature has to match: the argument is the same int here, but the result differs.
    // An absent delegate matches no signature.
    EXPECT_FALSE(Delegate<int(int)>::IsOfType(any));
    EXPECT_FALSE(Delegate<void(int)>::IsOfType(AnyDelegate()));
    EXPECT_EQ(any.Arity(), 1u);
    ASSERT_EQ(any.ArgTypes().size(), 1u);
    // Types are compared by address, so TypeOf has to return the same object for a type on each
    // call.
    EXPECT_EQ(any.ArgTypes()[0], &engine::TypeOf<int>());
    EXPECT_EQ(any.TypeText(), "Action<int>");

    auto back = Delegate<void(int)>::FromAny(any);
    EXPECT_EQ(back, typed);
    back(6);
    EXPECT_EQ(c.total, 6);
    // A mismatched signature gives an absent delegate and no exception, so callers have to check
    // the result before calling it.
    EXPECT_TRUE(Delegate<void(float)>::FromAny(any).IsAbsent());

    Overloaded o;
    AnyDelegate two = engine::Bind<static_cast<void (Overloaded::*)(float)>(&Overloaded::Set)>(&o);
    EXPECT_EQ(two.TypeText(), "Action<float>");
    EXPECT_EQ(engine::BindStatic<&FreeAdd>().ArgTypes(),
              (engine::TypeList{&engine::TypeOf<int>(), &engine::TypeOf<int>()}));
}

TEST(Delegate, TargetText) {
    Described described;
    Undescribed undescribed;
    EXPECT_EQ(engine::Bind<&Described::Run>(&described).TargetText(), "described");
    EXPECT_EQ(engine::Bind<&Undescribed::Run>(&undescribed).TargetText(),
              "engine_test.Undescribed");
    Listener listener("Ear");
    auto d = engine::Bind<&Listener::OnEvent>(&listener);
    // An engine object is shown by its name with its type in brackets.
    EXPECT_EQ(d.TargetText(), "Ear (engine_test.Listener)");
    EXPECT_EQ(d.TargetObject(), &listener);
    // The listener is still in memory, but once marked as destroyed it is reported as null, like
    // no target at all.
    listener.MarkDestroyedForTest();
    EXPECT_EQ(d.TargetText(), "null");
    EXPECT_EQ(d.TargetObject(), nullptr);
}

TEST(Delegate, BoundToADestroyedEngineObjectThrowsMissingReference) {
    // Allocated with new so that the test can go through both stages: marked as destroyed with the
    // memory still there, then deleted.
    auto* listener = new Listener("Gone");
    auto d = engine::Bind<&Listener::OnEvent>(listener);
    d(1);
    EXPECT_EQ(listener->calls, 1);
    listener->MarkDestroyedForTest();
    EXPECT_THROW(d(1), engine::MissingReferenceException);
    delete listener;  // memory released: still an exception, never a call into freed memory
    try {
        d(1);
        FAIL() << "no exception";
    } catch (const engine::MissingReferenceException& e) {
        // The listener is already deleted here, so the type name in the message can't be read from
        // it and has to come from something that outlives it.
        EXPECT_NE(std::string(e.what()).find("'Listener'"), std::string::npos) << e.what();
    }
    // Separately made delegates for the dead object still compare by identity.
    EXPECT_EQ(d, d);
}

TEST(Delegate, InterfaceMethodOfADestroyedEngineObjectThrowsMissingReference) {
    auto* object = new HandlerObject("Handler");
    IHandler* handler = object;
    auto d = engine::Bind<&IHandler::Handle>(handler);
    d(2);
    EXPECT_EQ(object->handled, 2);
    EXPECT_EQ(d.TargetText(), "Handler (engine_test.HandlerObject)");
    // A delegate made afresh through the interface is equal to the first, as it is for a plain
    // base class.
    EXPECT_EQ(d, engine::Bind<&IHandler::Handle>(static_cast<IHandler*>(object)));
    object->MarkDestroyedForTest();
    EXPECT_THROW(d(2), engine::MissingReferenceException);
    delete object;
    EXPECT_THROW(d(2), engine::MissingReferenceException);
    EXPECT_EQ(d.TargetText(), "null");
}

class MulticastFixture : public ::testing::Test {
  protected:
    // Notes its name and the argument, so Call(1) on a leaves "a1" and the log shows who was
    // called, in which order and by which call.
    struct Recorder {
        std::vector<std::string>* log;
        std::string name;
        void Call(int v) { log->push_back(name + ToText(v)); }
    };
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    // Each call makes a new delegate, so removing A() from a list works only because delegates
    // compare by value.
    Delegate<void(int)> A() { return engine::Bind<&Recorder::Call>(&a); }
    Delegate<void(int)> B() { return engine::Bind<&Recorder::Call>(&b); }
    Delegate<void(int)> C() { return engine::Bind<&Recorder::Call>(&c); }
    static std::string ToText(int v) { return engine::ToText(v); }
};

TEST_F(MulticastFixture, CombineCallsInOrderAndRemoveDropsTheLastEqualOne) {
    engine::MulticastDelegate<void(int)> m;
    EXPECT_TRUE(m.IsAbsent());
    m(0);  // no listeners: nothing, no throw
    m.Combine(A());
    m.Combine(B());
    m.Combine(A());
    m.Combine(Delegate<void(int)>());  // absent adds nothing
    EXPECT_EQ(m.Count(), 3u);
    m(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));

    log.clear();
    // The list a, b, a becomes a, b. Had the first one been dropped, the log would read b2, a2.
    m.Remove(A());  // a fresh delegate removes the last equal element
    m(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2"}));
    m.Remove(C());  // not there: nothing
    EXPECT_EQ(m.Count(), 2u);
    m.Remove(A());
    m.Remove(B());
    EXPECT_TRUE(m.IsAbsent());
}

TEST_F(MulticastFixture, ACallWorksOnTheListAsItWasWhenItStarted) {
    engine::MulticastDelegate<void(int)> m;
    // Changes the list it is being called from: it takes B out and puts C in.
    struct Editor {
        engine::MulticastDelegate<void(int)>* target;
        Delegate<void(int)> remove, add;
        void Edit(int) {
            target->Remove(remove);
            target->Combine(add);
        }
    } editor{&m, B(), C()};
    m.Combine(A());
    m.Combine(engine::Bind<&Editor::Edit>(&editor));
    m.Combine(B());
    m(1);
    // b was removed during the call but still called; c was added and is not called yet.
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
    log.clear();
    // The list is now A, Edit, C. Edit finds no B to remove and adds a second C, which this call
    // doesn't reach, so c2 appears once.
    m(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "c2"}));
}

TEST_F(MulticastFixture, ASingleListenerClearingTheListDuringItsCallIsSafe) {
    engine::MulticastDelegate<void(int)> m;
    struct Clearer {
        engine::MulticastDelegate<void(int)>* target;
        int calls = 0;
        void Run(int) {
            // Clear drops the only entry, the very delegate that is running. The call must still
            // come back to this method, which goes on to use its own member.
            target->Clear();
            ++calls;
        }
    } clearer{&m};
    m.Combine(engine::Bind<&Clearer::Run>(&clearer));
    m(1);
    EXPECT_EQ(clearer.calls, 1);
    EXPECT_TRUE(m.IsAbsent());
}

TEST_F(MulticastFixture, AListenerOnADestroyedObjectStopsTheCallWithMissingReference) {
    engine::MulticastDelegate<void(int)> m;
    auto* listener = new Listener("Late");
    m.Combine(A());
    m.Combine(engine::Bind<&Listener::OnEvent>(listener));
    m.Combine(B());
    listener->MarkDestroyedForTest();
    delete listener;
    // The exception leaves the call at the second listener: A has already run, and B is never
    // reached.
    EXPECT_THROW(m(1), engine::MissingReferenceException);
    EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
}

}  // namespace

namespace {
// RcObject supplies the reference count that BindOwned shares in.
struct SharedCounter : engine::RcObject {
    int total = 0;
    void Add(int x) { total += x; }
};
}  // namespace

TEST(Delegate, AnOwningDelegateKeepsItsTargetAliveAndEqualsAPlainOne) {
    engine::Rc<SharedCounter> counter = engine::MakeRc<SharedCounter>();
    auto owning = engine::BindOwned<&SharedCounter::Add>(counter);
    // Ownership is no part of the identity, so an owning delegate can be matched by a plain one.
    EXPECT_EQ(owning, engine::Bind<&SharedCounter::Add>(counter.Get()));
    // One count belongs to counter and one to the delegate; the temporary plain delegate above
    // added none.
    EXPECT_EQ(counter->RcCount(), 2u);
    // The raw pointer owns nothing. It may be read below only while a delegate still holds the
    // object.
    SharedCounter* raw = counter.Get();
    counter = nullptr;  // the delegate is now the only owner
    owning(5);
    EXPECT_EQ(raw->total, 5);
    {
        auto copy = owning;
        // Gives up the original's share, so the copy alone keeps the object alive until the block
        // ends.
        owning = nullptr;
        copy(1);  // still alive through the copy; released with it (ASan checks the release)
    }
}
