// Zone components in both physics: which tagged bodies they report, in which order, with which
// values; the tagger lookup up the parent chain; the contact forms with their records; and the
// published event lists.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "framework/events/multiple_event.h"
#include "tests/framework/world/zones/zone_test_support.h"

namespace zone_test {
namespace {

using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;

// The alias gives this suite its own name over the shared fixture template, and the typed-test
// macros need a template with exactly one type parameter, which it supplies.
template <class Form>
using ZoneFormTest = ZoneTest<Form>;
// Each TYPED_TEST below is instantiated once per type in Forms, with TypeParam as that type. The
// fixture is then a dependent base class, so its members have to be reached through this->, and
// member templates of dependent types need the template keyword.
TYPED_TEST_SUITE(ZoneFormTest, Forms, FormNames);

// The split component over a full pass through its trigger: one enter and one exit notice, no
// stays, and per tag case the any-tag event, then the player event, then the AI event.
TYPED_TEST(ZoneFormTest, SplitTriggerRaisesAnyThenPlayerThenAIByTag) {
    using Form = TypeParam;
    // Empty and NoTagger both give a null tag. They differ in whether the mover carries a tagger
    // at all, and the expected events differ with it: an empty tagger still raises the any-tag
    // event, a missing one raises nothing.
    enum class T { Player, AI, Other, Empty, NoTagger };
    struct Case {
        const char* name;
        T tagger;
        T playerTag;  // Empty = unset
        T aiTag;
        std::vector<const char*> raised;  // "Any", "Player", "AI" in order
    };
    // Tags are matched by identity, null included. An empty tagger therefore matches an unset
    // player tag, and with both tags unset it raises all three events. A tag that serves as both
    // player and AI tag raises both events as well, so the two branches are not exclusive.
    const std::vector<Case> cases = {
        {"player tag", T::Player, T::Player, T::AI, {"Any", "Player"}},
        {"AI tag", T::AI, T::Player, T::AI, {"Any", "AI"}},
        {"another tag", T::Other, T::Player, T::AI, {"Any"}},
        {"no tagger anywhere", T::NoTagger, T::Player, T::AI, {}},
        {"empty tagger, no player tag", T::Empty, T::Empty, T::AI, {"Any", "Player"}},
        {"empty tagger, no tags at all", T::Empty, T::Empty, T::Empty, {"Any", "Player", "AI"}},
        {"player and AI tags are one asset",
         T::Player,
         T::Player,
         T::Player,
         {"Any", "Player", "AI"}},
    };
    // All rows run inside one fixture, so each row resets the engine and the journal itself. Zones
    // and movers left over from the row before would otherwise add their own lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        Journal().clear();
        ZoneTag* player = MakeTag("PlayerTag");
        ZoneTag* ai = MakeTag("AITag");
        ZoneTag* other = MakeTag("OtherTag");
        // Maps a row's symbolic tag to the asset made for this row. The assets are created anew
        // after each reset, which is why the table cannot hold pointers to them.
        auto tagOf = [&](T t) -> ZoneTag* {
            switch (t) {
                case T::Player:
                    return player;
                case T::AI:
                    return ai;
                case T::Other:
                    return other;
                default:
                    return nullptr;
            }
        };
        auto* split = Form::TriggerZone()->template AddComponent<typename Form::Split>();
        split->m_PlayerTag = tagOf(c.playerTag);
        split->m_AITag = tagOf(c.aiTag);
        Form::Events(*split).ListenAll();
        // The third argument decides whether a tagger is added. It is false for NoTagger alone, so
        // the Empty rows get a tagger whose tag is null.
        engine::SceneObject* mover = this->Mover("Mover", tagOf(c.tagger), c.tagger != T::NoTagger);
        // Steps taken before the entry show that creating the zone and the mover raises nothing by
        // itself. The ASSERT ends the whole test, not just this row.
        this->Steps(2);
        ASSERT_TRUE(Journal().empty());

        // Builds the exact lines for one phase. For the row "player tag" and the phase "Enter"
        // these are "AnyEnterTrigger(Mover, PlayerTag)" and then "PlayerEnterTrigger(Mover)": only
        // the any-tag event passes the tag on, because the other two imply it.
        auto expected = [&](const std::string& phase) {
            Lines lines;
            const std::string tagText = Describe(tagOf(c.tagger));
            // Copying each entry into a std::string makes the + below concatenate and the ==
            // compare text. On the stored const char* values they would work on pointers.
            for (const std::string kind : c.raised)
                lines.push_back(kind + phase + "Trigger(Mover" +
                                (kind == "Any" ? ", " + tagText : std::string()) + ")");
            return lines;
        };
        this->Place(mover, kInside);
        this->Steps(1);
        EXPECT_EQ(Journal(), expected("Enter"));
        Journal().clear();
        this->Steps(5);  // stays raise nothing
        EXPECT_EQ(Journal(), Lines{});
        // The journal was found empty just before this, so the lines compared next come from the
        // exit step alone.
        this->Place(mover, kFarSide);
        this->Steps(1);
        EXPECT_EQ(Journal(), expected("Exit"));
        Journal().clear();
        // Further steps after the exit show that the exit notice is not repeated.
        this->Steps(2);
        EXPECT_EQ(Journal(), Lines{});
    }
    EXPECT_TRUE(this->m_Log.Entries().empty());
}

// The transform and tag of a trigger notice are those of the nearest tagger from the collider's
// object upwards, which need not be the collider's object nor the body's.
TYPED_TEST(ZoneFormTest, TriggerNoticesNameTheNearestTaggerUpTheChain) {
    using Form = TypeParam;
    // The collider sits on Hand in every row. The rows vary only which objects of the chain Root,
    // Arm, Hand carry a tagger and where the body is.
    struct Case {
        const char* name;
        bool rootTagged, armTagged, handTagged;
        bool bodyOnHand;  // else on the root
        const char* expected;
    };
    // The third and fourth rows have the same tagger and the same expected line but the body in
    // different places, which shows that the position of the body has no influence on a trigger
    // lookup. The first and last rows have several taggers, and the one closest to Hand wins.
    const std::vector<Case> cases = {
        {"on the collider's own object", true, true, true, false, "Enter(Hand, HandTag)"},
        {"on the parent", false, true, false, false, "Enter(Arm, ArmTag)"},
        {"on the grandparent, which has the body", true, false, false, false,
         "Enter(Root, RootTag)"},
        {"on the grandparent, body on the collider", true, false, false, true,
         "Enter(Root, RootTag)"},
        {"nearest of several ancestors", true, true, false, false, "Enter(Arm, ArmTag)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        Journal().clear();
        auto* zone = Form::TriggerZone()->template AddComponent<typename Form::TriggerAny>();
        Listen(zone->OnAnyEnterTrigger, "Enter");
        auto* root = engine::SceneObject::Create("Root");
        auto* arm = engine::SceneObject::Create("Arm");
        auto* hand = engine::SceneObject::Create("Hand");
        arm->GetTransform()->SetParent(root->GetTransform(), false);
        hand->GetTransform()->SetParent(arm->GetTransform(), false);
        // The chain is moved before the shape and body are added, so they come into being at the
        // outside position instead of at the default one.
        root->GetTransform()->SetPosition(kOutside);
        Form::AddShape(hand);
        Form::AddKinematicBody(c.bodyOnHand ? hand : root);
        if (c.rootTagged)
            Tag(root, MakeTag("RootTag"));
        if (c.armTagged)
            Tag(arm, MakeTag("ArmTag"));
        if (c.handTagged)
            Tag(hand, MakeTag("HandTag"));
        this->Steps(1);
        // Moving the root carries the whole chain along, so the collider on Hand enters the zone
        // in the rows where the body is on Hand too.
        this->Place(root, kInside);
        this->Steps(1);
        // Comparing with a single line also proves that a chain with several taggers gives one
        // notice, not one per tagger.
        EXPECT_EQ(Journal(), Lines{c.expected});
    }
}

// The any-tag trigger zone: enter, a stay per step, exit, for tagged bodies only.
TYPED_TEST(ZoneFormTest, AnyTriggerZoneReportsTaggedBodiesOnly) {
    using Form = TypeParam;
    ZoneTag* tag = MakeTag("Tag");
    auto* zone = Form::TriggerZone()->template AddComponent<typename Form::TriggerAny>();
    Listen(zone->OnAnyEnterTrigger, "Enter");
    Listen(zone->OnAnyStayTrigger, "Stay");
    Listen(zone->OnAnyExitTrigger, "Exit");
    engine::SceneObject* tagged = this->Mover("Tagged", tag);
    // This mover has no tagger component at all, which is not the same as a tagger with an empty
    // tag.
    engine::SceneObject* untagged = this->Mover("Untagged", nullptr, false);
    this->Steps(1);
    this->Place(tagged, kInside);
    this->Place(untagged, kInside);
    // Four steps inside give four lines: the first step raises the enter notice without a stay,
    // and each of the three after it raises one stay.
    this->Steps(4);
    EXPECT_EQ(Journal(), (Lines{"Enter(Tagged, Tag)", "Stay(Tagged, Tag)", "Stay(Tagged, Tag)",
                                "Stay(Tagged, Tag)"}));
    Journal().clear();
    this->Place(tagged, kFarSide);
    this->Place(untagged, kFarSide);
    this->Steps(2);
    EXPECT_EQ(Journal(), Lines{"Exit(Tagged, Tag)"});
}

// The target-tag trigger zone reports only bodies whose tag is its target (two empty ones
// match), with the tagger's transform.
TYPED_TEST(ZoneFormTest, TargetTagTriggerZoneMatchesItsTagOnly) {
    using Form = TypeParam;
    // The expected result depends on two things: a tagger must be found, and its tag must equal
    // the target, where null equals null.
    struct Case {
        const char* name;
        bool targetSet;
        int taggerTag;  // 0 none on the tagger, 1 the target, 2 another tag, -1 no tagger
        bool reported;
    };
    // The last three rows have no target. A null tag on a tagger matches it, a set tag does not,
    // and a missing tagger is still not reported although its tag would read as null too.
    const std::vector<Case> cases = {
        {"the target tag", true, 1, true},
        {"another tag", true, 2, false},
        {"an empty tagger", true, 0, false},
        {"no tagger", true, -1, false},
        {"no target and an empty tagger", false, 0, true},
        {"no target and a tagged body", false, 1, false},
        {"no target and no tagger", false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        Journal().clear();
        ZoneTag* target = MakeTag("Target");
        ZoneTag* other = MakeTag("Other");
        auto* zone = Form::TriggerZone()->template AddComponent<typename Form::TriggerTag>();
        if (c.targetSet)
            zone->m_TargetTag = target;
        Listen(zone->OnTargetTagEnterTrigger, "Enter");
        Listen(zone->OnTargetTagStayTrigger, "Stay");
        Listen(zone->OnTargetTagExitTrigger, "Exit");
        // The codes 0 and -1 both end up as a null tag here. The >= 0 test in the call below keeps
        // them apart by leaving out the tagger for -1.
        ZoneTag* tag = c.taggerTag == 1 ? target : c.taggerTag == 2 ? other : nullptr;
        engine::SceneObject* mover = this->Mover("Mover", tag, c.taggerTag >= 0);
        this->Steps(1);
        this->Place(mover, kInside);
        // Three steps inside leave room for an enter and more than one stay. The reported rows
        // compare the collapsed journal with one Stay line, so they do not depend on the number of
        // stays.
        this->Steps(3);
        this->Place(mover, kFarSide);
        this->Steps(2);
        if (c.reported)
            EXPECT_EQ(Collapsed(Journal()), (Lines{"Enter(Mover)", "Stay(Mover)", "Exit(Mover)"}));
        else
            EXPECT_EQ(Journal(), Lines{});
    }
}

// Writes which objects a contact record names and whether it has touching points.
std::string RecordText(const engine::Collision& c) {
    // Each reference is tested before use because a record can lack a body, as it does when the
    // other side is a static collider.
    return "collider " + Describe(c.collider ? c.collider->GetTransform() : nullptr) + ", body " +
           Describe(c.rigidbody ? c.rigidbody->GetTransform() : nullptr) + ", transform " +
           Describe(c.transform.Get()) + (c.contacts.empty() ? ", no points" : ", points");
}
// The 2D overload reads the same facts through accessors and writes the same wording, so a typed
// test can compare one expected text for both physics. Any change to the wording has to be made in
// both overloads.
std::string RecordText(const engine::Collision2D& c) {
    return "collider " + Describe(c.Collider() ? c.Collider()->GetTransform() : nullptr) +
           ", body " + Describe(c.Rigidbody() ? c.Rigidbody()->GetTransform() : nullptr) +
           ", transform " + Describe(c.GetTransform()) +
           (c.ContactCount() == 0 ? ", no points" : ", points");
}

// The contact forms on one solid floor: the any-tag and target-tag contact zones report enter,
// stays and exit, the split component enter and exit only, all with the contact record; an
// untagged ball raises nothing.
TYPED_TEST(ZoneFormTest, ContactZonesReportTaggedBodiesWithTheRecord) {
    using Form = TypeParam;
    using Contact = typename Form::Contact;
    ZoneTag* tag = MakeTag("Tag");
    // All three components share one floor, so a single contact reaches each of them. The expected
    // journals below list them in the order they are added here: any-tag zone, target-tag zone,
    // split component.
    engine::SceneObject* floor = Form::Floor();
    auto* any = floor->template AddComponent<typename Form::ContactAny>();
    auto* target = floor->template AddComponent<typename Form::ContactTag>();
    auto* split = floor->template AddComponent<typename Form::Split>();
    target->m_TargetTag = tag;
    split->m_PlayerTag = tag;
    // The AI tag is set to an asset that no ball carries, so the split component's AI events must
    // stay out of the journal.
    split->m_AITag = MakeTag("AITag");
    Listen(any->OnAnyEnterCollision, "ZoneEnter");
    Listen(any->OnAnyStayCollision, "ZoneStay");
    Listen(any->OnAnyExitCollision, "ZoneExit");
    Listen(target->OnTargetTagEnterCollision, "TargetEnter");
    Listen(target->OnTargetTagStayCollision, "TargetStay");
    Listen(target->OnTargetTagExitCollision, "TargetExit");
    Form::Events(*split).ListenAll();
    std::vector<std::string> records;
    // The parameter is generic so that the lambda takes the event objects of either physics. The
    // listeners hold records by reference, so it has to outlive the steps that raise the events.
    auto keep = [&](auto& event) {
        event.AddListener(engine::Delegate<void(Contact, ZoneTag*)>::Callable(
            [&](const Contact& c, ZoneTag*) { records.push_back(RecordText(c)); }));
    };
    // Only enter and exit records are kept. A resting ball raises a stay on every step, which
    // would bury the one record per phase that is compared.
    keep(any->OnAnyEnterCollision);
    keep(any->OnAnyExitCollision);

    engine::SceneObject* ball = this->Ball("Ball", tag);
    // The stray ball has no tagger and lands on the same floor beside the first. Since the
    // journals are compared whole, a single line from it would fail the test.
    this->Place(this->Ball("Stray", nullptr, false), {3, 0.3f, 0});

    // The number of steps the ball needs to land is left open here. The test goes on once
    // something has been raised, and the journal then holds the four enter lines.
    ASSERT_TRUE(this->StepUntilJournal());
    EXPECT_EQ(Journal(), (Lines{"ZoneEnter(contact Ball, Tag)", "TargetEnter(contact Ball)",
                                "AnyEnterCollision(contact Ball, Tag)",
                                "PlayerEnterCollision(contact Ball)"}));
    EXPECT_EQ(records, Lines{"collider Ball, body Ball, transform Ball, points"});
    Journal().clear();
    // Three steps give three pairs of stay lines, one from the any-tag zone and one from the
    // target-tag zone. The split component adds nothing, as it has no stay events.
    this->Steps(3);  // resting on the floor
    EXPECT_EQ(Journal(), (Lines{"ZoneStay(contact Ball, Tag)", "TargetStay(contact Ball)",
                                "ZoneStay(contact Ball, Tag)", "TargetStay(contact Ball)",
                                "ZoneStay(contact Ball, Tag)", "TargetStay(contact Ball)"}));
    Journal().clear();
    records.clear();
    // Lifting the ball off the floor ends the contact, and the exit is raised on the next step.
    this->Place(ball, kHigh);
    this->Steps(1);
    EXPECT_EQ(Journal(),
              (Lines{"ZoneExit(contact Ball, Tag)", "TargetExit(contact Ball)",
                     "AnyExitCollision(contact Ball, Tag)", "PlayerExitCollision(contact Ball)"}));
    // The exit record still names the collider, body and transform but has no contact points, so a
    // listener must not rely on a first point being there.
    EXPECT_EQ(records, Lines{"collider Ball, body Ball, transform Ball, no points"});
}

// A contact record names the body, so the tagger is looked up from the body's object: a tagger
// on the collider's own object below the body is not seen, one above the body is.
TYPED_TEST(ZoneFormTest, ContactNoticesLookUpTheTaggerFromTheBody) {
    using Form = TypeParam;
    struct Case {
        const char* name;
        bool shellTagged, bodyTagged, holderTagged;
        Lines expected;
    };
    // The lookup starts at Body and goes upwards. In the last row the only tagger is on Shell, the
    // child that holds the collider, so the contact stays silent, whereas a trigger lookup would
    // begin at the collider's own object.
    const std::vector<Case> cases = {
        {"on the body", false, true, false, {"Enter(contact Body, BodyTag)"}},
        {"above the body", false, false, true, {"Enter(contact Body, HolderTag)"}},
        {"only on the collider below the body", true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        Journal().clear();
        auto* zone = Form::Floor()->template AddComponent<typename Form::ContactAny>();
        Listen(zone->OnAnyEnterCollision, "Enter");
        auto* holder = engine::SceneObject::Create("Holder");
        auto* body = engine::SceneObject::Create("Body");
        auto* shell = engine::SceneObject::Create("Shell");
        body->GetTransform()->SetParent(holder->GetTransform(), false);
        shell->GetTransform()->SetParent(body->GetTransform(), false);
        // Placing the holder places all three objects, since Body and Shell are parented without
        // an offset of their own.
        holder->GetTransform()->SetPosition(kAboveFloor);
        Form::AddDynamicBody(body);
        Form::AddShape(shell);
        if (c.shellTagged)
            Tag(shell, MakeTag("ShellTag"));
        if (c.bodyTagged)
            Tag(body, MakeTag("BodyTag"));
        if (c.holderTagged)
            Tag(holder, MakeTag("HolderTag"));
        // A fixed number of steps is used because the last row expects no line to wait for. The
        // steps after landing add nothing, as only the enter event is listened to.
        this->Steps(30);
        EXPECT_EQ(Journal(), c.expected);
    }
}

// A zone on a body that lands on a static collider: the record names the collider's object,
// which has no body, and its tagger is found there.
TYPED_TEST(ZoneFormTest, ContactWithAStaticColliderNamesTheCollider) {
    using Form = TypeParam;
    engine::SceneObject* floor = Form::Floor();
    Tag(floor, MakeTag("FloorTag"));
    // The ball that carries the zone has no tagger, so the tag in the notice can only come from
    // the floor, the other side of the contact.
    engine::SceneObject* ball = this->Ball("Ball", nullptr, false);
    auto* zone = ball->template AddComponent<typename Form::ContactAny>();
    Listen(zone->OnAnyEnterCollision, "Enter");
    ASSERT_TRUE(this->StepUntilJournal());
    EXPECT_EQ(Journal(), Lines{"Enter(contact Floor, FloorTag)"});
}

// A tagger destroyed before the body enters raises nothing; one destroyed by a listener during
// a notice still serves the rest of that notice, and its body then leaves silently.
TYPED_TEST(ZoneFormTest, DestroyedTaggersAreSafe) {
    using Form = TypeParam;
    ZoneTag* player = MakeTag("PlayerTag");
    auto* split = Form::TriggerZone()->template AddComponent<typename Form::Split>();
    // One asset serves as both tags, so a single entry raises the any-tag, player and AI events in
    // turn. That gives the later part of the test events that follow the destruction.
    split->m_PlayerTag = player;
    split->m_AITag = player;
    auto events = Form::Events(*split);
    events.ListenAll();
    engine::SceneObject* early = this->Mover("Early", player);
    // Only the tagger component is destroyed. The object keeps its collider and body, so it still
    // enters the zone physically, but the lookup finds nothing.
    engine::Destroy(early->template GetComponent<ZoneTagger>());
    this->Steps(1);
    this->Place(early, kInside);
    this->Steps(2);
    EXPECT_EQ(Journal(), Lines{});

    engine::SceneObject* late = this->Mover("Late", player);
    // Added first, so called after the journal's listener (newest first).
    events.anyEnterTrigger.AddListener(
        engine::Delegate<void(engine::Transform*, ZoneTag*)>::Callable(
            [late](engine::Transform*, ZoneTag*) { engine::Destroy(late); }));
    // Added last, so called first. The order on entry is this line, then the listener that
    // destroys the mover, then the journal's own any-tag line, and after that the player and AI
    // events, which still name Late.
    Listen(events.anyEnterTrigger, "Destroying");
    // The journal is not cleared after this step, so the comparison below also proves that the
    // untagged body leaves without an exit notice.
    this->Place(early, kFarSide);
    this->Steps(1);
    this->Place(late, kInside);
    this->Steps(1);
    EXPECT_EQ(Journal(), (Lines{"Destroying(Late, PlayerTag)", "AnyEnterTrigger(Late, PlayerTag)",
                                "PlayerEnterTrigger(Late)", "AIEnterTrigger(Late)"}));
    Journal().clear();
    // The destroyed mover gets no exit lines in these steps, so code that pairs enters with exits
    // cannot count on an exit for a body destroyed inside the zone.
    this->Steps(3);
    EXPECT_EQ(Journal(), Lines{});
    EXPECT_TRUE(this->m_Log.Entries().empty());
}

// Every zone component publishes its own event objects, in the stored order, without names,
// and no actions.
class ZonePublishingTest : public engine_test::EngineTest {};

// Collects what a component publishes into fresh lists, so repeated calls can be compared without
// adding up. The names list must grow in step with the events, one empty entry for each. The
// checks are EXPECTs because gtest's ASSERT macros cannot be used in a function that returns a
// value.
template <class C>
std::vector<BaseEvent*> Published(C* component) {
    std::vector<BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
    component->AddEvents(EventList(events, &names));
    EXPECT_EQ(names, std::vector<std::optional<std::string>>(events.size()));
    std::vector<engine::Rc<Kelm::Framework::GenericEventSystem::BaseAction>> actions;
    component->AddActions(Kelm::Framework::GenericEventSystem::ActionList(actions));
    EXPECT_TRUE(actions.empty());
    return events;
}

// The component type is given explicitly and the callable is deduced. The expected list comes from
// a callable because the addresses it holds exist only once the component has been created.
template <class C, class Expected>
void ExpectPublished(const char* name, Expected expected) {
    SCOPED_TRACE(name);
    auto* c = engine::SceneObject::Create(name)->AddComponent<C>();
    const std::vector<BaseEvent*> want = expected(*c);
    EXPECT_EQ(Published(c), want);
    EXPECT_EQ(Published(c), want);  // the same objects on every call
    // Publication does not depend on the component being enabled.
    c->SetEnabled(false);
    EXPECT_EQ(Published(c), want);
}

// The comparison is by address and position, so swapping two events of the same type in a
// component's list fails here even though the code would still compile.
TEST_F(ZonePublishingTest, EventListsKeepTheirStoredOrder) {
    using namespace Kelm::Framework::ZoneManaging;
    // The stored order puts player before AI before any-tag, with triggers ahead of contacts. It
    // is not the order of raising, where the any-tag event comes first.
    ExpectPublished<TriggerCollisionEvent>("TriggerCollisionEvent", [](auto& s) {
        return std::vector<BaseEvent*>{
            &s.OnPlayerEnterTrigger,   &s.OnPlayerExitTrigger,   &s.OnAIEnterTrigger,
            &s.OnAIExitTrigger,        &s.OnAnyEnterTrigger,     &s.OnAnyExitTrigger,
            &s.OnPlayerEnterCollision, &s.OnPlayerExitCollision, &s.OnAIEnterCollision,
            &s.OnAIExitCollision,      &s.OnAnyEnterCollision,   &s.OnAnyExitCollision};
    });
    // The 2D split component has its own member names, so it needs a list of its own. The order is
    // the same as in the 3D one.
    ExpectPublished<TriggerCollisionEvent2D>("TriggerCollisionEvent2D", [](auto& s) {
        return std::vector<BaseEvent*>{
            &s.OnPlayerEnterTrigger2D,   &s.OnPlayerExitTrigger2D,   &s.OnAIEnterTrigger2D,
            &s.OnAIExitTrigger2D,        &s.OnAnyEnterTrigger2D,     &s.OnAnyExitTrigger2D,
            &s.OnPlayerEnterCollision2D, &s.OnPlayerExitCollision2D, &s.OnAIEnterCollision2D,
            &s.OnAIExitCollision2D,      &s.OnAnyEnterCollision2D,   &s.OnAnyExitCollision2D};
    });
    // The zones store enter, exit, stay, although a stay is raised before the exit. One generic
    // lambda serves both physics because the zone components use the same member names in 2D and
    // 3D.
    auto anyTrigger = [](auto& z) {
        return std::vector<BaseEvent*>{&z.OnAnyEnterTrigger, &z.OnAnyExitTrigger,
                                       &z.OnAnyStayTrigger};
    };
    ExpectPublished<ZoneTriggerAnyEvent>("ZoneTriggerAnyEvent", anyTrigger);
    ExpectPublished<ZoneTriggerAnyEvent2D>("ZoneTriggerAnyEvent2D", anyTrigger);
    auto anyContact = [](auto& z) {
        return std::vector<BaseEvent*>{&z.OnAnyEnterCollision, &z.OnAnyExitCollision,
                                       &z.OnAnyStayCollision};
    };
    ExpectPublished<ZoneTriggerCollisionAnyEvent>("ZoneTriggerCollisionAnyEvent", anyContact);
    ExpectPublished<ZoneTriggerCollisionAnyEvent2D>("ZoneTriggerCollisionAnyEvent2D", anyContact);
    auto tagTrigger = [](auto& z) {
        return std::vector<BaseEvent*>{&z.OnTargetTagEnterTrigger, &z.OnTargetTagExitTrigger,
                                       &z.OnTargetTagStayTrigger};
    };
    ExpectPublished<ZoneTriggerTagEvent>("ZoneTriggerTagEvent", tagTrigger);
    ExpectPublished<ZoneTriggerTagEvent2D>("ZoneTriggerTagEvent2D", tagTrigger);
    auto tagContact = [](auto& z) {
        return std::vector<BaseEvent*>{&z.OnTargetTagEnterCollision, &z.OnTargetTagExitCollision,
                                       &z.OnTargetTagStayCollision};
    };
    ExpectPublished<ZoneCollisionTagEvent>("ZoneCollisionTagEvent", tagContact);
    ExpectPublished<ZoneCollisionTagEvent2D>("ZoneCollisionTagEvent2D", tagContact);
}

}  // namespace
}  // namespace zone_test
