/*
 * Checks what Object::Instantiate carries over from a template, and the reflection data that
 * describes a class's fields. Brain registers fields of many kinds, among them references, lists
 * and a list of structs. The tests fill these in on a small tree, copy it, and compare values and
 * pointers. References into the template's tree must lead into the copy, while those leading
 * outside stay as they were. Other tests cover inactive templates, parents, scene changes and the
 * registry's own answers.
 */
#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/data/FieldJson.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
enum class Mood { Calm, Angry };

struct Waypoint {
    // The same name as in the TARROW_REFLECT_STRUCT registration below.
    static constexpr const char* kReflectedStruct = "Waypoint";
    // A reference inside a struct inside a list, the deepest place from which a copy must re-point
    // one.
    Ref<Transform> point;
    float wait = 0;
};

class Brain : public Behaviour {
public:
    float health = 100;
    int wave = 1;
    std::string label = "walker";
    Vector3 offset;
    Mood mood = Mood::Calm;
    AnimationCurve falloff = AnimationCurve::Linear(0, 1, 1, 0);
    Ref<GameObject> head;          // inside the tree: re-pointed
    Ref<Brain> partner;            // outside the tree: kept
    Ref<Transform> self;
    std::vector<Ref<GameObject>> limbs;
    std::vector<Waypoint> route;
    // Not registered below, so it is no reflected field; the copy's value comes from its own
    // Awake. It stays at -1 until Awake has run.
    int awakenedHealth = -1;
    void Awake() override { awakenedHealth = static_cast<int>(health); }
};
}  // namespace

// The names stand for the values in JSON: the registry test expects the default mood as "Calm",
// not as a number.
TARROW_ENUM(Mood, {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
TARROW_REFLECT_STRUCT(Waypoint, [](auto& c) {
    TARROW_FIELD(point);
    TARROW_FIELD(wait);
});
// A new field of Brain has to be listed here too, or the reflection data will not know it.
TARROW_REFLECT(Brain, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(health);
    TARROW_FIELD(wave);
    TARROW_FIELD(label);
    TARROW_FIELD(offset);
    TARROW_FIELD(mood);
    TARROW_FIELD(falloff);
    TARROW_FIELD(head);
    TARROW_FIELD(partner);
    TARROW_FIELD(self);
    TARROW_FIELD(limbs);
    TARROW_FIELD(route);
});

class Copies : public testing_support::WorldTest {};

TEST_F(Copies, CopyKeepsFieldValuesAndRepointsReferencesInsideTheTree) {
    // Stands outside the template's tree, so the copy must go on pointing at this very object.
    auto* outsider = Make("outsider")->AddComponent<Brain>();
    auto* templateRoot = Make("Zombie");
    templateRoot->SetTag("Player");
    templateRoot->SetLayer(9);
    auto* head = Make("Head");
    head->transform().SetParent(&templateRoot->transform());
    head->transform().SetLocalPosition({0, 1.7f, 0});
    auto* arm = Make("Arm");
    arm->transform().SetParent(&templateRoot->transform());
    // Switched off by itself, to show that a child's own active state is copied along with the
    // tree.
    arm->SetActive(false);
    auto* brain = templateRoot->AddComponent<Brain>();
    brain->health = 42;
    brain->wave = 3;
    brain->label = "runner";
    brain->offset = {1, 2, 3};
    brain->mood = Mood::Angry;
    brain->head = head;
    brain->partner = outsider;
    brain->self = &templateRoot->transform();
    brain->limbs = {arm, head};
    brain->route = {Waypoint{&arm->transform(), 2.5f}};
    // Disabling the component does not keep the copy from awaking: awakenedHealth is still checked
    // below.
    brain->SetEnabled(false);

    // The given position replaces the root's own, while the children keep their local ones, as the
    // head's check shows.
    GameObject* copy = Object::Instantiate(*templateRoot, Vector3{5, 0, 0}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(copy, templateRoot);
    EXPECT_EQ(copy->name, "Zombie(Clone)");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_EQ(copy->transform().position(), (Vector3{5, 0, 0}));
    ASSERT_EQ(copy->transform().childCount(), 2);
    // Children keep their order in the copy: the head was attached first, the arm second.
    GameObject& copiedHead = copy->transform().GetChild(0)->gameObject();
    GameObject& copiedArm = copy->transform().GetChild(1)->gameObject();
    EXPECT_EQ(copiedHead.name, "Head");
    EXPECT_FALSE(copiedArm.activeSelf());
    EXPECT_EQ(copiedHead.transform().localPosition(), (Vector3{0, 1.7f, 0}));

    auto* copiedBrain = copy->GetComponent<Brain>();
    ASSERT_NE(copiedBrain, nullptr);
    EXPECT_FALSE(copiedBrain->enabled());
    EXPECT_FLOAT_EQ(copiedBrain->health, 42);
    // A value of -1 would mean that Awake never ran, and 100 that it ran before the template's
    // health was copied in.
    EXPECT_EQ(copiedBrain->awakenedHealth, 42);  // fields are in place before Awake
    EXPECT_EQ(copiedBrain->wave, 3);
    EXPECT_EQ(copiedBrain->label, "runner");
    EXPECT_EQ(copiedBrain->offset, (Vector3{1, 2, 3}));
    EXPECT_EQ(copiedBrain->mood, Mood::Angry);
    EXPECT_FLOAT_EQ(copiedBrain->falloff.Evaluate(0.5f), brain->falloff.Evaluate(0.5f));
    EXPECT_EQ(copiedBrain->head.get(), &copiedHead);
    EXPECT_EQ(copiedBrain->partner.get(), outsider);
    EXPECT_EQ(copiedBrain->self.get(), &copy->transform());
    ASSERT_EQ(copiedBrain->route.size(), 1u);
    // Both arms bear the same name, so comparing addresses is what tells the copy's arm from the
    // template's.
    EXPECT_EQ(copiedBrain->route[0].point.get(), &copiedArm.transform());
    EXPECT_FLOAT_EQ(copiedBrain->route[0].wait, 2.5f);
    // The template is untouched.
    EXPECT_EQ(brain->head.get(), head);
}

TEST_F(Copies, CopyOfAComponentReturnsTheMatchingComponent) {
    auto* original = Make("a")->AddComponent<Brain>();
    // Given a component, Instantiate copies the whole object it sits on, as the "(Clone)" name
    // shows, and returns the copy's component of that type.
    Brain* copy = Object::Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->gameObject().name, "a(Clone)");
}

TEST_F(Copies, InactiveTemplateGivesAnInactiveCopyThatAwakesOnActivation) {
    auto* templateRoot = Make("t");
    templateRoot->SetActive(false);
    templateRoot->AddComponent<Brain>()->health = 7;
    GameObject* copy = Object::Instantiate(*templateRoot);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->GetComponent<Brain>()->awakenedHealth, -1);
    // Awake runs within this call, with no Step needed, and finds the health of 7 that was copied
    // earlier.
    copy->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Brain>()->awakenedHealth, 7);
}

TEST_F(Copies, CopyUnderAParentKeepsTheLocalPose) {
    auto* parent = Make("parent");
    parent->transform().SetPosition({10, 0, 0});
    auto* original = Make("a");
    original->transform().SetLocalPosition({1, 0, 0});
    GameObject* copy = Object::Instantiate(*original, &parent->transform());
    EXPECT_EQ(copy->transform().parent(), &parent->transform());
    // The parent's 10 plus the local 1 gives 11; keeping the world position instead would give 1.
    EXPECT_EQ(copy->transform().position(), (Vector3{11, 0, 0}));
}

TEST_F(Copies, SurvivorsStayThroughASceneChange) {
    auto* keep = Make("pool1");
    auto* child = Make("child");
    child->transform().SetParent(&keep->transform());
    Object::DontDestroyOnLoad(child);  // applies to the root, with a warning
    Make("level");
    world.DestroyObjectsForSceneChange();
    Step();
    // The pool object and its child are left; "level" is gone. The child was the one passed in, so
    // its root must have been kept with it.
    EXPECT_EQ(world.objectCount(), 2u);
    EXPECT_EQ(GameObject::Find("pool1"), keep);
}

// Needs no world: it asks the registry alone, which the macros above have filled.
TEST(Reflection, RegistryDescribesFieldsDefaultsAndOperations) {
    const ClassInfo* info = Registry::Find("Brain");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->base(), Registry::Find("Behaviour"));
    const FieldInfo* health = info->FindField("health");
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->type->kind, FieldKind::Float);
    EXPECT_EQ(DefaultValue(*info, *health), Json(100.0f));
    EXPECT_EQ(DefaultValue(*info, *info->FindField("mood")), Json("Calm"));
    // The field itself is a list, so the struct shows up as the kind of its element.
    EXPECT_EQ(info->FindField("route")->type->element->kind, FieldKind::Struct);
    EXPECT_NE(info->FindField("enabled"), nullptr);  // inherited
    EXPECT_NE(info->FindOperation("Start"), nullptr);
    EXPECT_EQ(info->FindField("nothing"), nullptr);
}

TEST_F(Copies, ListsOfReferencesAreRepointed) {
    auto* root = Make("r");
    auto* limb = Make("limb");
    limb->transform().SetParent(&root->transform());
    auto* brain = root->AddComponent<Brain>();
    // The list names the root itself besides a child, so the copy's list must hold the copy's own
    // root.
    brain->limbs = {limb, root};
    GameObject* copy = Object::Instantiate(*root);
    auto* copied = copy->GetComponent<Brain>();
    ASSERT_EQ(copied->limbs.size(), 2u);
    EXPECT_EQ(copied->limbs[0].get(), &copy->transform().GetChild(0)->gameObject());
    EXPECT_EQ(copied->limbs[1].get(), copy);
}
