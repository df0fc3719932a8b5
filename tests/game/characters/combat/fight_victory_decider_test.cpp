// The victory decider between a controller's end of fight and the win and lose asset events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "game/characters/combat/fight_victory_decider.h"
#include "tests/game/characters/character_test_support.h"

namespace fight_victory_decider_test {

using namespace character_test;
using Kelm::Framework::AssetEvents::AssetEvent;
using Kelm::Quillmarch::CombatManaging::CharacterListEvent;
using Kelm::Quillmarch::CombatManaging::FightVictoryDecider;

// Checks how the end of a fight becomes a win or lose event, without running a fight: the tests
// invoke the controller's OnEndFight themselves with a hand-made list of survivors. SetUp wires a
// decider between that controller and two asset events, whose listeners write "win" or "lose" to
// the journal. Each survivor gets its faction through Member, and the journal is cleared before
// the invoke, so what it holds afterwards is the decider's answer. The last test leaves the
// decider out and sends a survivor list through an asset event.
class DeciderTest : public CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Players = engine::DataAsset::Create<CharacterFaction>("Players");
        m_Others = engine::DataAsset::Create<CharacterFaction>("Others");
        m_Win = engine::DataAsset::Create<AssetEvent<>>("Win");
        m_Lose = engine::DataAsset::Create<AssetEvent<>>("Lose");
        m_Win->AddEvent(engine::Bind<&DeciderTest::NoteWin>(this));
        m_Lose->AddEvent(engine::Bind<&DeciderTest::NoteLose>(this));
        m_Controller = engine::SceneObject::Create("Combat")->AddComponent<CombatController>();
        engine::SceneObject* object = engine::SceneObject::Create("Decider");
        // The object stays inactive until the fields are filled, because the decider looks for its
        // controller when it is enabled. Activated earlier, it would log the missing controller
        // and listen to nothing.
        object->SetActive(false);
        m_Decider = object->AddComponent<FightVictoryDecider>();
        m_Decider->m_CombatController = m_Controller;
        m_Decider->m_PlayerFaction = m_Players;
        m_Decider->m_OnFightWin = m_Win;
        m_Decider->m_OnFightLose = m_Lose;
        object->SetActive(true);
    }
    Character* Member(const std::string& name, CharacterFaction* faction) {
        Character* c = MakeCharacter(name);
        c->m_Faction = faction;
        return c;
    }

  public:
    void NoteWin() { Note("win"); }
    void NoteLose() { Note("lose"); }

  protected:
    CharacterFaction* m_Players = nullptr;
    CharacterFaction* m_Others = nullptr;
    AssetEvent<>* m_Win = nullptr;
    AssetEvent<>* m_Lose = nullptr;
    CombatController* m_Controller = nullptr;
    FightVictoryDecider* m_Decider = nullptr;
};

struct WinnersCase {
    const char* name;
    // Order matters, since the first entry decides; an empty vector stands for a fight that nobody
    // survived.
    std::vector<bool> players;  // per survivor: of the player's faction
    const char* raised;
};

void PrintTo(const WinnersCase& c, std::ostream* os) {
    *os << c.name;
}

class WinnersTest : public DeciderTest, public ::testing::WithParamInterface<WinnersCase> {};

TEST_P(WinnersTest, TheFirstSurvivorsFactionDecides) {
    const WinnersCase& c = GetParam();
    CharacterList winners;
    for (size_t i = 0; i < c.players.size(); ++i)
        winners.push_back(Member("M" + std::to_string(i), c.players[i] ? m_Players : m_Others));
    // Drops anything noted while the members were made, so the comparison sees only what the
    // invoke raises.
    Journal().clear();
    m_Controller->OnEndFight.Invoke(winners);
    EXPECT_EQ(Journal(), Lines{c.raised});
}

// The second row has a survivor of the player's faction too, but it comes after one of the others,
// so the result is "lose". With no survivors there is no first one to ask, and that also counts as
// lost.
INSTANTIATE_TEST_SUITE_P(Survivors, WinnersTest,
                         ::testing::Values(WinnersCase{"PlayerSide", {true, false}, "win"},
                                           WinnersCase{"OtherSideFirst", {false, true}, "lose"},
                                           WinnersCase{"Nobody", {}, "lose"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeciderTest, ListensOnlyWhileEnabledAndSkipsAnUnsetEvent) {
    CharacterList players{Member("P", m_Players)};
    Journal().clear();
    m_Decider->SetEnabled(false);
    m_Controller->OnEndFight.Invoke(players);
    EXPECT_EQ(Journal(), Lines{});

    m_Decider->SetEnabled(true);
    // Only the win event is unset. The player's list therefore raises nothing and logs nothing,
    // while the empty list still reaches the lose event, which leaves exactly one "lose" in the
    // journal.
    m_Decider->m_OnFightWin = nullptr;
    m_Controller->OnEndFight.Invoke(players);
    m_Controller->OnEndFight.Invoke({});
    EXPECT_EQ(Journal(), Lines{"lose"});
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(DeciderTest, WithoutAControllerItSaysSo) {
    engine::SceneObject* object = engine::SceneObject::Create("Alone");
    object->SetActive(false);
    object->AddComponent<FightVictoryDecider>();
    object->SetActive(true);
    // Switching off a decider that never had a controller must add no second error; the single
    // expected line covers both switches.
    object->SetActive(false);
    EXPECT_EQ(Errors(),
              Lines{"Alone (Kelm.Quillmarch.CombatManaging.FightVictoryDecider): the combat "
                    "controller is missing; no fight will be decided."});
}

TEST_F(DeciderTest, TheListEventCarriesTheSurvivors) {
    auto* event = engine::DataAsset::Create<CharacterListEvent>("Survivors");
    CharacterList received;
    struct Catcher {
        CharacterList* into;
        void On(const CharacterList& list) { *into = list; }
    } catcher{&received};
    event->AddEvent(engine::Bind<&Catcher::On>(&catcher));
    CharacterList sent{Member("A", m_Players), Member("B", m_Players)};
    event->Invoke(sent);
    // Compares members and order, so a list that arrived reordered would fail as well.
    EXPECT_EQ(received, sent);
}

}  // namespace fight_victory_decider_test
