#pragma once
// Scenes for the zone tests, in a 3D and a 2D form with the same helpers, so that every zone
// behaviour is checked once against both physics. Listeners write "<label>(<values>)" into the
// shared journal: transforms and tags by name, contact records as "contact <body>".
#include <string>
#include <utility>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "framework/events/custom_event.h"
#include "framework/world/zones/zone_events.h"
#include "framework/world/zones/zone_events_2d.h"
#include "framework/world/zones/zone_tag.h"
#include "tests/engine/engine_test_fixture.h"

namespace zone_test {

using engine_test::Journal;
using engine_test::Lines;
using Kelm::Framework::ZoneManaging::ZoneTag;
using Kelm::Framework::ZoneManaging::ZoneTagger;

inline std::string Describe(const engine::Transform* t) {
    return engine::IsAlive(t) ? t->Name() : "null";
}
inline std::string Describe(const ZoneTag* tag) {
    return engine::IsAlive(tag) ? tag->Name() : "null";
}
inline std::string Describe(const engine::Collision& c) {
    return "contact " + Describe(c.transform.Get());
}
inline std::string Describe(const engine::Collision2D& c) {
    return "contact " + Describe(c.GetTransform());
}

// Journals every raise of the event under the label.
template <class... T>
void Listen(Kelm::Framework::GenericEventSystem::CustomEvent<T...>& event, std::string label) {
    event.AddListener(engine::Delegate<void(T...)>::Callable([label](const auto&... values) {
        std::string line = label + "(";
        bool first = true;
        ((line += (first ? "" : ", ") + Describe(values), first = false), ...);
        Journal().push_back(line + ")");
    }));
}

// Consecutive repeats collapsed: "enter, stay, stay, exit" reads "enter, stay, exit".
inline Lines Collapsed(const Lines& lines) {
    Lines out;
    for (const std::string& line : lines)
        if (out.empty() || out.back() != line)
            out.push_back(line);
    return out;
}

inline ZoneTag* MakeTag(std::string name) {
    return engine::DataAsset::Create<ZoneTag>(std::move(name));
}

inline ZoneTagger* Tag(engine::SceneObject* object, ZoneTag* tag) {
    auto* tagger = object->AddComponent<ZoneTagger>();
    tagger->m_Tag = tag;
    return tagger;
}

// The events of the split component, by phase and kind.
template <class Split, class Contact>
struct SplitEvents {
    template <class... T>
    using E = Kelm::Framework::GenericEventSystem::CustomEvent<T...>;
    E<engine::Transform*>&playerEnterTrigger, &playerExitTrigger, &aiEnterTrigger, &aiExitTrigger;
    E<engine::Transform*, ZoneTag*>&anyEnterTrigger, &anyExitTrigger;
    E<Contact>&playerEnterCollision, &playerExitCollision, &aiEnterCollision, &aiExitCollision;
    E<Contact, ZoneTag*>&anyEnterCollision, &anyExitCollision;

    void ListenAll() {
        Listen(playerEnterTrigger, "PlayerEnterTrigger");
        Listen(playerExitTrigger, "PlayerExitTrigger");
        Listen(aiEnterTrigger, "AIEnterTrigger");
        Listen(aiExitTrigger, "AIExitTrigger");
        Listen(anyEnterTrigger, "AnyEnterTrigger");
        Listen(anyExitTrigger, "AnyExitTrigger");
        Listen(playerEnterCollision, "PlayerEnterCollision");
        Listen(playerExitCollision, "PlayerExitCollision");
        Listen(aiEnterCollision, "AIEnterCollision");
        Listen(aiExitCollision, "AIExitCollision");
        Listen(anyEnterCollision, "AnyEnterCollision");
        Listen(anyExitCollision, "AnyExitCollision");
    }
};

// 3D: zones are static boxes at the origin; movers are kinematic bodies placed by their
// transforms; balls are dynamic bodies that fall on a floor whose top is at y = 0.
struct Form3D {
    static constexpr const char* kName = "3D";
    using Split = Kelm::Framework::ZoneManaging::TriggerCollisionEvent;
    using TriggerAny = Kelm::Framework::ZoneManaging::ZoneTriggerAnyEvent;
    using ContactAny = Kelm::Framework::ZoneManaging::ZoneTriggerCollisionAnyEvent;
    using TriggerTag = Kelm::Framework::ZoneManaging::ZoneTriggerTagEvent;
    using ContactTag = Kelm::Framework::ZoneManaging::ZoneCollisionTagEvent;
    using Contact = engine::Collision;

    static SplitEvents<Split, Contact> Events(Split& s) {
        return {s.OnPlayerEnterTrigger,   s.OnPlayerExitTrigger,   s.OnAIEnterTrigger,
                s.OnAIExitTrigger,        s.OnAnyEnterTrigger,     s.OnAnyExitTrigger,
                s.OnPlayerEnterCollision, s.OnPlayerExitCollision, s.OnAIEnterCollision,
                s.OnAIExitCollision,      s.OnAnyEnterCollision,   s.OnAnyExitCollision};
    }

    static engine::SceneObject* TriggerZone(const char* name = "Zone") {
        auto* zone = engine::SceneObject::Create(name);
        auto* box = zone->AddComponent<engine::BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetIsTrigger(true);
        return zone;
    }
    static engine::SceneObject* Floor(const char* name = "Floor") {
        auto* floor = engine::SceneObject::Create(name);
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
        return floor;
    }
    static void AddShape(engine::SceneObject* o) {
        o->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
    }
    static void AddKinematicBody(engine::SceneObject* o) {
        o->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    }
    static void AddDynamicBody(engine::SceneObject* o) { o->AddComponent<engine::Rigidbody>(); }
};

// 2D: the same scenes in the x/y plane.
struct Form2D {
    static constexpr const char* kName = "2D";
    using Split = Kelm::Framework::ZoneManaging::TriggerCollisionEvent2D;
    using TriggerAny = Kelm::Framework::ZoneManaging::ZoneTriggerAnyEvent2D;
    using ContactAny = Kelm::Framework::ZoneManaging::ZoneTriggerCollisionAnyEvent2D;
    using TriggerTag = Kelm::Framework::ZoneManaging::ZoneTriggerTagEvent2D;
    using ContactTag = Kelm::Framework::ZoneManaging::ZoneCollisionTagEvent2D;
    using Contact = engine::Collision2D;

    static SplitEvents<Split, Contact> Events(Split& s) {
        return {s.OnPlayerEnterTrigger2D,   s.OnPlayerExitTrigger2D,   s.OnAIEnterTrigger2D,
                s.OnAIExitTrigger2D,        s.OnAnyEnterTrigger2D,     s.OnAnyExitTrigger2D,
                s.OnPlayerEnterCollision2D, s.OnPlayerExitCollision2D, s.OnAIEnterCollision2D,
                s.OnAIExitCollision2D,      s.OnAnyEnterCollision2D,   s.OnAnyExitCollision2D};
    }

    static engine::SceneObject* TriggerZone(const char* name = "Zone") {
        auto* zone = engine::SceneObject::Create(name);
        auto* box = zone->AddComponent<engine::BoxCollider2D>();
        box->SetSize({2, 2});
        box->SetIsTrigger(true);
        return zone;
    }
    static engine::SceneObject* Floor(const char* name = "Floor") {
        auto* floor = engine::SceneObject::Create(name);
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider2D>()->SetSize({20, 1});
        return floor;
    }
    static void AddShape(engine::SceneObject* o) {
        o->AddComponent<engine::CircleCollider2D>()->SetRadius(0.25f);
    }
    static void AddKinematicBody(engine::SceneObject* o) {
        o->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    }
    static void AddDynamicBody(engine::SceneObject* o) { o->AddComponent<engine::Rigidbody2D>(); }
};

// Per form: places where a mover is outside and inside the zone.
inline const glm::vec3 kOutside{-10, 0, 0};
inline const glm::vec3 kInside{0, 0, 0};
inline const glm::vec3 kFarSide{10, 0, 0};
// A ball just above the floor, and far above it (where it does not touch for many steps).
inline const glm::vec3 kAboveFloor{0, 0.3f, 0};
inline const glm::vec3 kHigh{0, 50, 0};

template <class Form>
class ZoneTest : public engine_test::EngineTest {
  protected:
    // One physics step per frame.
    static void Steps(int count) { Frames(count, engine::Time::FixedDeltaTime()); }

    // A tagged kinematic body with its shape on its own object, outside the zone.
    static engine::SceneObject* Mover(const char* name, ZoneTag* tag, bool tagged = true) {
        auto* o = engine::SceneObject::Create(name);
        o->GetTransform()->SetPosition(kOutside);
        Form::AddShape(o);
        Form::AddKinematicBody(o);
        if (tagged)
            Tag(o, tag);
        return o;
    }
    // A tagged dynamic ball just above the floor.
    static engine::SceneObject* Ball(const char* name, ZoneTag* tag, bool tagged = true) {
        auto* o = engine::SceneObject::Create(name);
        o->GetTransform()->SetPosition(kAboveFloor);
        Form::AddShape(o);
        Form::AddDynamicBody(o);
        if (tagged)
            Tag(o, tag);
        return o;
    }
    static void Place(engine::SceneObject* o, const glm::vec3& at) {
        o->GetTransform()->SetPosition(at);
    }
    // Steps until the journal has a line, at most `limit` steps; true when it came.
    static bool StepUntilJournal(int limit = 100) {
        for (int i = 0; i < limit && Journal().empty(); ++i)
            Steps(1);
        return !Journal().empty();
    }
};

using Forms = ::testing::Types<Form3D, Form2D>;

struct FormNames {
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};

}  // namespace zone_test
