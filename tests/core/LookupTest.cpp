// Look-ups by type, contract and tag read the world's indexes; they must answer exactly as a scan of every
// object would: object creation order, then component order, active objects unless asked otherwise.
#include <random>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
// A search for this contract must find LookupContract and LookupBoth. One for LookupBase must find
// LookupBase, LookupDerived and LookupBoth, so LookupBoth belongs to both results.
struct ILookupContract {
    virtual ~ILookupContract() = default;
};
class LookupBase : public Behaviour {};
class LookupDerived : public LookupBase {};
class LookupContract : public Behaviour, public ILookupContract {};
class LookupBoth : public LookupBase, public ILookupContract {};
// Looks itself up while it is being destroyed.
class LookupWitness : public Behaviour {
public:
    // Must point to a live counter before the component is destroyed, since OnDestroy writes
    // through it.
    std::size_t* seen = nullptr;
    void OnDestroy() override { *seen = World::Current().FindObjectsOfType<LookupWitness>().size(); }
};
}  // namespace
TARROW_REFLECT(LookupBase, engine::Behaviour, [](auto&) {});
// The base named here is LookupBase, matching the C++ inheritance, while ILookupContract is named
// in no registration.
TARROW_REFLECT(LookupDerived, LookupBase, [](auto&) {});
TARROW_REFLECT(LookupContract, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(LookupBoth, LookupBase, [](auto&) {});
TARROW_REFLECT(LookupWitness, engine::Behaviour, [](auto&) {});

class Lookups : public testing_support::WorldTest {
protected:
    // Entries are never removed. Those of destroyed objects read empty and the scans skip them, so
    // the order of the rest never shifts.
    std::vector<Ref<GameObject>> created;  // in creation order, as the world keeps them

    // Tests must make their objects through this and not Make directly: an object missing from the
    // list would be found by the world but not by the scans.
    GameObject* Create(const std::string& name) {
        GameObject* object = Make(name);
        created.emplace_back(object);
        return object;
    }
    // What a scan of every object answers.
    template <class T>
    std::vector<T*> Scan(bool includeInactive) const {
        std::vector<T*> found;
        for (const auto& object : created)
            if (object && (includeInactive || object->activeInHierarchy()))
                for (T* component : object->GetComponents<T>()) found.push_back(component);
        return found;
    }
    // Takes no includeInactive option, as the world's tag look-ups are compared for active objects
    // only.
    std::vector<GameObject*> ScanTag(const std::string& tag) const {
        std::vector<GameObject*> found;
        for (const auto& object : created)
            if (object && object->activeInHierarchy() && object->CompareTag(tag)) found.push_back(object.get());
        return found;
    }
    // Comparing whole vectors checks order and duplicates as well as membership. The single-result
    // look-up must give the first active match, or nullptr when there is none. The text in `when`
    // only labels a failure.
    template <class T>
    void ExpectLikeAScan(const std::string& when) {
        for (bool includeInactive : {false, true})
            EXPECT_EQ(world.FindObjectsOfType<T>(includeInactive), Scan<T>(includeInactive))
                << when << ", includeInactive " << includeInactive;
        const auto active = Scan<T>(false);
        EXPECT_EQ(world.FindObjectOfType<T>(), active.empty() ? nullptr : active.front()) << when;
    }
    // Covers a base class, a derived class, a contract and two types shared by many components.
    // The tag look-ups are checked both as a list and as a first match.
    void ExpectAllLikeAScan(const std::string& when) {
        ExpectLikeAScan<LookupBase>(when);
        ExpectLikeAScan<LookupDerived>(when);
        ExpectLikeAScan<ILookupContract>(when);
        ExpectLikeAScan<Behaviour>(when);
        ExpectLikeAScan<Transform>(when);
        for (const char* tag : {"Untagged", "Player", "Respawn"}) {
            const auto expected = ScanTag(tag);
            EXPECT_EQ(world.FindGameObjectsWithTag(tag), expected) << when << ", tag " << tag;
            EXPECT_EQ(world.FindWithTag(tag), expected.empty() ? nullptr : expected.front()) << when << ", tag " << tag;
        }
    }
};

TEST_F(Lookups, AnswerInCreationThenComponentOrderWhateverTheOrderThingsWereAdded) {
    auto* first = Create("first");
    auto* second = Create("second");
    auto* onSecond = second->AddComponent<LookupDerived>();
    auto* contract = second->AddComponent<LookupContract>();
    // The older object gets its components last, yet both must come ahead of onSecond. An index
    // kept in the order of addition would return onSecond first.
    auto* onFirst = first->AddComponent<LookupBoth>();  // added later, to the older object
    auto* alsoFirst = first->AddComponent<LookupBase>();
    EXPECT_EQ(world.FindObjectsOfType<LookupBase>(), (std::vector<LookupBase*>{onFirst, alsoFirst, onSecond}));
    EXPECT_EQ(world.FindObjectsOfType<ILookupContract>(),
              (std::vector<ILookupContract*>{onFirst, static_cast<ILookupContract*>(contract)}));
    EXPECT_EQ(world.FindObjectOfType<LookupBase>(), onFirst);
    // With the older object inactive, the first match moves on to the second one, while the search
    // that includes inactive objects still counts all 3.
    first->SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<LookupBase>(), onSecond);
    EXPECT_EQ(world.FindObjectsOfType<LookupBase>(true).size(), 3u);
    // Tags are set in the reverse of creation order, and on `first` while it is inactive; the
    // answer must still be first, then second.
    second->SetTag("Player");
    first->SetTag("Player");
    first->SetActive(true);
    EXPECT_EQ(world.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{first, second}));
}

TEST_F(Lookups, AContractFirstAskedForWhileNoComponentOfATypeLivesFindsItLater) {
    auto* holder = Create("holder");
    // Adding and destroying one component makes the type known to the world while leaving no
    // instance of it. If the empty answer below were remembered for the type, the component added
    // later would be missed.
    Object::DestroyImmediate(holder->AddComponent<LookupContract>());
    EXPECT_TRUE(world.FindObjectsOfType<ILookupContract>().empty());  // the type is known, with nothing to test
    auto* later = holder->AddComponent<LookupContract>();
    EXPECT_EQ(world.FindObjectOfType<ILookupContract>(), static_cast<ILookupContract*>(later));
}

TEST_F(Lookups, AComponentIsFoundUntilItIsGoneEvenFromItsOwnOnDestroy) {
    std::size_t seen = 0;
    auto* witness = Create("w")->AddComponent<LookupWitness>();
    witness->seen = &seen;
    Object::DestroyImmediate(witness);
    EXPECT_EQ(seen, 1u);
    witness = Create("w2")->AddComponent<LookupWitness>();
    witness->seen = &seen;
    // The second round destroys the whole object instead of the component alone. The count is
    // again 1 and not 2, because the first witness has already left the index.
    Object::DestroyImmediate(&witness->gameObject());
    EXPECT_EQ(seen, 1u);
    EXPECT_TRUE(world.FindObjectsOfType<LookupWitness>(true).empty());
}

// Thousands of random changes, each followed by every look-up compared with a scan.
TEST_F(Lookups, StayLikeAScanThroughRandomChanges) {
    // The fixed seed repeats the same sequence from run to run with a given standard library, so
    // the change number in a failure message can be reproduced.
    std::mt19937 random(20240611);
    // Returns an index from 0 to count - 1. The count must be at least 1: for 0 the unsigned
    // subtraction would wrap to a huge upper bound.
    auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    auto liveObject = [&]() -> GameObject* {
        std::vector<GameObject*> live;
        for (const auto& object : created)
            if (object) live.push_back(object.get());
        return live.empty() ? nullptr : live[pick(live.size())];
    };
    const char* tags[] = {"Untagged", "Player", "Respawn"};
    for (int change = 0; change < 3000; ++change) {
        GameObject* target = liveObject();
        std::string what;
        // With no live object left, the choice is forced to 0, which creates one, so the other
        // cases can use target without a check. Otherwise nine equally likely values give creating
        // and adding a component two chances each, and the value 8 runs a frame.
        switch (target ? pick(9) : 0) {
            case 0:
            case 1: {
                GameObject* made = Create("o");
                // About one new object in three becomes a child, so that later changes to a parent
                // also reach objects below it.
                if (target && pick(3) == 0) made->transform().SetParent(&target->transform());
                what = "create";
                break;
            }
            case 2:
            case 3:
                switch (pick(4)) {
                    case 0: target->AddComponent<LookupBase>(); break;
                    case 1: target->AddComponent<LookupDerived>(); break;
                    case 2: target->AddComponent<LookupContract>(); break;
                    default: target->AddComponent<LookupBoth>(); break;
                }
                what = "add component";
                break;
            case 4: {
                const auto& components = target->components();
                // Index 0 is never picked. With 3 components, pick(2) gives 0 or 1, hence index 1
                // or 2; the size check keeps pick from being called with 0.
                if (components.size() > 1) Object::DestroyImmediate(components[1 + pick(components.size() - 1)].get());
                what = "destroy component";
                break;
            }
            // After the delayed kind the object stays alive and may be picked again by later
            // changes, and the look-ups must go on reporting it until a frame has run.
            case 5:
                if (pick(2) == 0)
                    Object::DestroyImmediate(target);
                else
                    Object::Destroy(target);  // gone at the end of the next frame
                what = "destroy object";
                break;
            case 6:
                target->SetActive(!target->activeSelf());
                what = "toggle active";
                break;
            case 7:
                target->SetTag(tags[pick(3)]);
                what = "tag";
                break;
            default:
                Step();
                what = "frame";
                break;
        }
        ExpectAllLikeAScan("change " + std::to_string(change) + " (" + what + ")");
        // Stops at the first change that breaks a look-up, since the same error would likely be
        // reported again after every later change.
        if (HasFailure()) return;
    }
}
