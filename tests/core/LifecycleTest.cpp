/*
 * Checks when the world calls a behaviour's lifecycle methods, and in what order, as objects are
 * created, switched on and off, and destroyed. Recorder components append their calls to the
 * shared list g_calls; a test advances frames, then compares what Calls() hands back with the
 * exact sequence it expects. Calls() also empties the list, so a comparison covers only what
 * happened since the previous one. The later tests use the same fixture for look-ups by name, tag,
 * type and contract, and for references that must read empty once their target is gone.
 */
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
std::vector<std::string> g_calls;
std::string g_nextName;

// Records every lifecycle call as "name.Step".
class Recorder : public Behaviour {
public:
    // AddComponent takes no constructor arguments and runs Awake before it returns, so a name
    // assigned afterwards would come too late for the first records. The constructor therefore
    // picks it up from g_nextName, which AddRecorder sets just before.
    Recorder() { name = g_nextName; }
    void Awake() override { g_calls.push_back(name + ".Awake"); }
    void OnEnable() override { g_calls.push_back(name + ".OnEnable"); }
    void Start() override { g_calls.push_back(name + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(name + ".FixedUpdate"); }
    // The record is written before the hook runs, so whatever the hook causes appears after
    // "name.Update" in the list, and the record stays even when the hook throws.
    void Update() override {
        g_calls.push_back(name + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_calls.push_back(name + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(name + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(name + ".OnDestroy"); }
    void OnApplicationQuit() override { g_calls.push_back(name + ".OnApplicationQuit"); }
    std::function<void(Recorder&)> onUpdate;
};

// Has only an Update step: the world must not call the others.
class UpdateOnly : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

Recorder* AddRecorder(GameObject* object, const std::string& name) {
    g_nextName = name;
    return object->AddComponent<Recorder>();
}

class Lifecycle : public testing_support::WorldTest {
protected:
    // Physics steps only where a test asks for them.
    void SetUp() override {
        // The list is global and outlives a test, so records left by an earlier one would
        // otherwise show up in the first comparison.
        g_calls.clear();
        // With a physics step due only every 10 s, the short frames used here log no FixedUpdate,
        // which keeps the expected lists short.
        Time::SetFixedDeltaTime(10.0f);
    }
    // Calling this without using the result discards what the set-up logged, such as the Awake and
    // OnEnable that AddRecorder causes.
    std::vector<std::string> Calls() {
        auto calls = g_calls;
        g_calls.clear();
        return calls;
    }
};
}  // namespace

TARROW_REFLECT(Recorder, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(UpdateOnly, engine::Behaviour, [](auto&) {});

// Physics steps fall due every 0.02 s of game time. The frames end at 0.02, 0.03 and 0.04 s, so
// the first and third run FixedUpdate and the second does not. Quit() logs its call ahead of the
// last frame, and the object passed to Destroy still gets that whole frame before OnDisable and
// OnDestroy.
TEST_F(Lifecycle, FirstFrameRunsStartBeforeStepsInTheDocumentedOrder) {
    Time::SetFixedDeltaTime(0.02f);
    auto* object = Make("a");
    AddRecorder(object, "A");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    Step(0.02f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
    Step(0.01f);  // no physics step is due yet
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Update", "A.LateUpdate"}));
    world.Quit();
    Object::Destroy(object);
    Step(0.01f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.OnApplicationQuit", "A.FixedUpdate", "A.Update", "A.LateUpdate",
                                                 "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
    auto* object = Make("a");
    object->SetActive(false);
    AddRecorder(object, "A");
    Frames(2);
    EXPECT_TRUE(Calls().empty());
    // Activation runs the deferred Awake and then OnEnable inside SetActive itself, without
    // waiting for a frame.
    object->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
}

TEST_F(Lifecycle, ActivationPropagatesThroughTheHierarchy) {
    auto* parent = Make("parent");
    auto* child = Make("child");
    child->transform().SetParent(&parent->transform());
    AddRecorder(child, "C");
    Calls();
    // Switching off the parent disables the child's behaviour at once, though the child's own flag
    // stays true: activeSelf is the object's own setting, activeInHierarchy also depends on its
    // parents.
    parent->SetActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C.OnDisable"}));
    Frames(1);
    EXPECT_TRUE(Calls().empty());
    // The child is now off both by itself and through its parent. Switching on the parent alone
    // must log nothing; only when both are on does OnEnable come, and Awake is not repeated.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_TRUE(Calls().empty());  // still inactive itself
    child->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C.OnEnable"}));
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoStepsAndStartsOnlyWhenEnabled) {
    auto* object = Make("a");
    auto* recorder = AddRecorder(object, "A");
    recorder->SetEnabled(false);
    Calls();
    Frames(2);
    EXPECT_TRUE(Calls().empty());
    // Enabling brings OnEnable, but Start waited all along, because the behaviour was disabled
    // before its first frame.
    recorder->SetEnabled(true);
    Step(0.01f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectsCreatedEnabledAndDestroyedDuringAnotherStep) {
    auto* host = Make("host");
    auto* victimObject = Make("victim");
    AddRecorder(victimObject, "V");
    // The victim's recorder was added before the host's, although the host object is older. The
    // expected lists have V ahead of H, so steps here follow the order in which behaviours were
    // added, not the order of their objects.
    auto* recorder = AddRecorder(host, "H");
    Step(0.01f);
    Calls();
    GameObject* spawned = nullptr;
    recorder->onUpdate = [&](Recorder& self) {
        spawned = world.CreateGameObject("spawned");
        AddRecorder(spawned, "S");
        Object::Destroy(victimObject);
        self.onUpdate = nullptr;
    };
    Step(0.01f);
    // The spawned behaviour awakes at once but steps only from the next frame; the victim still gets
    // this frame's steps and leaves at its end.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"V.Update", "H.Update", "S.Awake", "S.OnEnable", "V.LateUpdate",
                                                 "H.LateUpdate", "V.OnDisable", "V.OnDestroy"}));
    Step(0.01f);
    // The new behaviour's Start comes before any Update of the frame, even that of the older H.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"S.Start", "H.Update", "S.Update", "H.LateUpdate", "S.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyImmediateDuringAStepSkipsTheRestOfTheVictim) {
    auto* first = Make("first");
    auto* second = Make("second");
    auto* killer = AddRecorder(first, "K");
    AddRecorder(second, "V");
    Step(0.01f);
    Calls();
    // Unlike Destroy, this takes effect inside the call: V's OnDisable and OnDestroy are logged in
    // the middle of K's Update, and V's own Update, which was next in turn, is skipped.
    killer->onUpdate = [&](Recorder&) { Object::DestroyImmediate(second); };
    Step(0.01f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"K.Update", "V.OnDisable", "V.OnDestroy", "K.LateUpdate"}));
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(Lifecycle, ReferencesReadEmptyAfterDestruction) {
    auto* object = Make("a");
    auto* recorder = AddRecorder(object, "A");
    Ref<GameObject> objectRef = object;
    Ref<Recorder> componentRef = recorder;
    Ref<Behaviour> asBase = componentRef;
    // The delay is counted in game time. Ten frames of 0.04 s reach 0.4 s, and three more reach
    // 0.52 s, past the 0.5 s limit. All three references must then read empty, including the one
    // converted to the base type.
    Object::Destroy(object, 0.5f);
    Frames(10, 0.04f);  // 0.4 s: not yet
    EXPECT_TRUE(objectRef);
    Frames(3, 0.04f);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(componentRef.get(), nullptr);
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsChildren) {
    auto* parent = Make("parent");
    auto* child = Make("child");
    child->transform().SetParent(&parent->transform());
    AddRecorder(child, "C");
    Ref<GameObject> childRef = child;
    Object::Destroy(parent);
    Step();
    EXPECT_FALSE(childRef);
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    auto* object = Make("a");
    AddRecorder(object, "A");
    Calls();
    // Destroy only marks the component, so it still gets its Start and the rest of this frame; the
    // object and its Transform remain.
    Object::Destroy(object->GetComponent<Recorder>());
    Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Start", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(object->GetComponent<Transform>(), nullptr);
}

TEST_F(Lifecycle, StepsThatAreNotOverriddenAreNotCalled) {
    auto* object = Make("a");
    auto* only = object->AddComponent<UpdateOnly>();
    Frames(3, 0.05f);
    EXPECT_EQ(only->updates, 3);
}

TEST_F(Lifecycle, ExceptionInOneBehaviourDoesNotStopOthers) {
    LogCapture log;
    auto* first = Make("first");
    auto* second = Make("second");
    AddRecorder(first, "A")->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    AddRecorder(second, "B");
    Step();
    EXPECT_EQ(log.Count("boom", LogLevel::Error), 1);
    // Kept in a variable because Calls() empties the list: both iterators of the search must come
    // from the same vector.
    auto calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "B.Update"), calls.end());
}

TEST_F(Lifecycle, LookupsByNameTagAndType) {
    auto* player = Make("Player");
    player->SetTag("Player");
    auto* hidden = Make("Player");
    // The second "Player" is inactive and has no tag, so Find, the tag look-ups and the default
    // type look-up must pass over it. Only the search that includes inactive objects counts its
    // component, giving 2 instead of 1.
    hidden->SetActive(false);
    auto* child = Make("Gun");
    child->transform().SetParent(&player->transform());
    child->AddComponent<UpdateOnly>();
    hidden->AddComponent<UpdateOnly>();

    EXPECT_EQ(GameObject::Find("Player"), player);
    EXPECT_EQ(GameObject::Find("Player/Gun"), child);
    EXPECT_EQ(GameObject::FindWithTag("Player"), player);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<UpdateOnly>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<UpdateOnly>(true).size(), 2u);
    EXPECT_EQ(player->GetComponentInChildren<UpdateOnly>(), child->GetComponent<UpdateOnly>());
    // The upward search begins at the object itself, so the child gets its own Transform and not
    // its parent's.
    EXPECT_EQ(child->GetComponentInParent<Transform>(), &child->transform());

    LogCapture log;
    // An undefined tag is refused with an error, and the object keeps the tag it had.
    player->SetTag("NoSuchTag");
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(log.Count("Tag: NoSuchTag is not defined.", LogLevel::Error), 1);
}

namespace {
struct IKillableProbe {
    virtual ~IKillableProbe() = default;
    virtual void Kill() = 0;
};
class KillableBehaviour : public Behaviour, public IKillableProbe {
public:
    bool killed = false;
    void Kill() override { killed = true; }
};
}  // namespace
// Only Behaviour is named as the base here, so the look-ups by IKillableProbe must work without
// the contract being registered.
TARROW_REFLECT(KillableBehaviour, engine::Behaviour, [](auto&) {});

TEST_F(Lifecycle, ContractLookupsFindImplementingComponents) {
    auto* root = Make("root");
    auto* child = Make("child");
    child->transform().SetParent(&root->transform());
    // Inactive children are skipped unless the caller passes true, hence nullptr from the first
    // search and the component from the second.
    child->SetActive(false);
    auto* killable = child->AddComponent<KillableBehaviour>();
    EXPECT_EQ(root->GetComponentInChildren<IKillableProbe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<IKillableProbe>(true), killable);
    Ref<IKillableProbe> ref = root->GetComponentInChildren<IKillableProbe>(true);
    ref->Kill();
    EXPECT_TRUE(killable->killed);
    Object::DestroyImmediate(child);
    // A reference held through the interface also empties when the component dies, although the
    // interface itself is no engine type.
    EXPECT_FALSE(ref);
}

namespace {
// Destroys another object at once from its Start.
class StartKiller : public Behaviour {
public:
    Ref<GameObject> victim;
    void Start() override { Object::DestroyImmediate(victim.get()); }
};
}  // namespace
TARROW_REFLECT(StartKiller, engine::Behaviour, [](auto&) {});

TEST_F(Lifecycle, ABehaviourDestroyedByAnotherStartNeverStarts) {
    auto* killerObject = Make("killer");
    auto* victimObject = Make("victim");
    auto* killer = killerObject->AddComponent<StartKiller>();
    AddRecorder(victimObject, "V");
    // Can be set after AddComponent because Start waits for the next frame. The killer was added
    // first, so its Start runs while the victim's is still pending; that one must be dropped,
    // along with the victim's steps.
    killer->victim = victimObject;
    Calls();
    Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"V.OnDisable", "V.OnDestroy"}));
}
