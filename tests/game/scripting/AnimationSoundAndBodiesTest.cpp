// The scene scripting helpers that start animations and sounds, hold or release ragdolls, follow and turn:
// states played by name, random choices that cover their lists (sounds never twice in a row), random speeds and
// pitches within their ranges, kinematic switches, an agent after the object tagged "1", and turning toward a
// target while an on-screen button is held.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"
#include "game/scripting/RandomAnim.h"
#include "game/scripting/RandomAnimAudio.h"
#include "game/scripting/RandomAnimSpeed.h"
#include "game/scripting/audio_Random.h"
#include "game/scripting/audio_pitch.h"
#include "game/scripting/bodyKinima.h"
#include "game/scripting/disableenableself.h"
#include "game/scripting/followplayer.h"
#include "game/scripting/playAnim.h"
#include "game/scripting/playColosion.h"
#include "game/scripting/ragdoltest.h"
#include "game/scripting/rotateToface.h"
#include "game/scripting/rotateToface2.h"
#include "nav/NavFixture.h"

namespace {

using namespace engine;

// Sixty steps a second; the turning test below relies on it, where 0.1 s comes to about six
// frames.
constexpr float kFrame = 1.0f / 60.0f;

// Adds scripted keys and the tag "1" to the navigation fixture, plus builders for clips, animators
// and sounds. The builders return raw pointers, so something else has to own each object: the
// world keeps clips and controllers, the fixture keeps the sounds.
class AnimationSoundAndBodiesTest : public nav_test::NavTest {
protected:
    // Shared with the input subsystem, so a test can press keys here after the source has been
    // registered.
    std::shared_ptr<ScriptedInput> keys = std::make_shared<ScriptedInput>();
    // Owns the clips that Sound hands out as raw pointers. The vector may grow freely, since only
    // the shared pointers move and the clips stay where they are.
    std::vector<std::shared_ptr<AudioClip>> sounds;

    AnimationSoundAndBodiesTest() {
        world.GetSubsystem<InputSubsystem>().AddSource(keys);
        Tags::Define("1");
    }

    // A clip of that name, kept by the world.
    AnimationClip* Clip(const std::string& name) {
        auto clip = std::make_shared<AnimationClip>(name);
        clip->length = 1.0f;
        world.AddAsset(clip);
        return clip.get();
    }
    // An animator whose controller has one still state per name, "Idle" first.
    Animator* AnimatorWithStates(GameObject& object, const std::vector<std::string>& states) {
        // The layer has to be complete before Build runs, and the controller goes to the world
        // because the animator is given only a raw pointer. The callers' lists leave out "Idle",
        // so Playing returns an empty string for an animator that was never told to play anything.
        auto controller = std::make_shared<AnimatorController>();
        controller->name = "Scripted";
        AnimatorControllerLayer layer;
        std::vector<std::string> names = {"Idle"};
        names.insert(names.end(), states.begin(), states.end());
        for (const std::string& name : names) {
            AnimatorState state;
            state.name = name;
            layer.states.push_back(state);
        }
        controller->layers = {layer};
        std::vector<AnimatorController::Fault> faults;
        EXPECT_TRUE(controller->Build(faults));
        world.AddAsset(controller);
        auto* animator = object.AddComponent<Animator>();
        animator->runtimeAnimatorController = controller.get();
        return animator;
    }
    // Looks at layer 0 only and returns the first listed state that matches, or an empty string
    // when the animator is in none of them.
    static std::string Playing(Animator& animator, const std::vector<std::string>& states) {
        for (const std::string& state : states)
            if (animator.GetCurrentAnimatorStateInfo(0).IsName(state)) return state;
        return "";
    }
    AudioClip* Sound(const std::string& name) {
        sounds.push_back(audiotest::ToneClip(name, 0.2f));
        return sounds.back().get();
    }
};

TEST_F(AnimationSoundAndBodiesTest, PlayAnimPlaysItsFourStatesByName) {
    GameObject* prop = Make("Prop");
    const std::vector<std::string> states = {"ae1", "ae2", "ae3", "ae4"};
    Animator* animator = AnimatorWithStates(*prop, states);
    prop->AddComponent<playAnim>()->anim = animator;
    // Gives the component a frame before the first message reaches it.
    Step(kFrame);
    for (int i = 0; i < 4; ++i) {
        // Methods are reached by name: i = 0 sends "ani1" and expects the state "ae1". The step
        // that follows lets the animator take up the state before it is read.
        prop->SendMessage("ani" + std::to_string(i + 1));
        Step(kFrame);
        EXPECT_EQ(Playing(*animator, states), states[i]);
    }
}

TEST_F(AnimationSoundAndBodiesTest, RandomClipsOnEnablingCoverTheirListsAndSoundsNeverRepeat) {
    // A fixed seed makes the picks the same on each run, so the counts below cannot pass one time
    // and fail the next.
    Random::InitState(11);
    const std::vector<std::string> sways = {"Sway", "Bend", "Shake"};
    GameObject* tree = Make("Tree");
    // Switched off while it is being filled, so the first enabling in the loop already finds the
    // animator, the clips and the sounds in place.
    tree->SetActive(false);
    Animator* animator = AnimatorWithStates(*tree, sways);
    auto* random = tree->AddComponent<RandomAnimAudio>();
    random->myan = animator;
    // Clips and states share their names, and this is how a picked clip leads to a state that
    // Playing can recognise.
    for (const std::string& name : sways) random->anim.emplace_back(Clip(name));
    auto* source = tree->AddComponent<AudioSource>();
    random->audioSource = source;
    for (const char* name : {"creak 1", "creak 2", "creak 3"}) random->impactSounds.emplace_back(Sound(name));

    std::map<std::string, int> played;
    std::vector<AudioClip*> heard;
    // Each round is one enabling, which picks one animation and one sound. Sixty rounds over three
    // animations average 20 each, so the bound of more than 5 leaves wide room for chance.
    for (int i = 0; i < 60; ++i) {
        tree->SetActive(true);
        Step(kFrame);
        ++played[Playing(*animator, sways)];
        heard.push_back(random->impactSounds[0].get());  // the one just played moves to the front
        tree->SetActive(false);
        Step(kFrame);
    }
    for (const std::string& name : sways) EXPECT_GT(played[name], 5) << name;
    // An empty name would mean that a round left the animator in "Idle".
    EXPECT_EQ(played[""], 0);
    for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << "sound " << i;
    EXPECT_EQ(std::set<AudioClip*>(heard.begin(), heard.end()).size(), 3u);

    // audio_Random alone: the same rule.
    auto* bell = Make("Bell");
    bell->SetActive(false);
    auto* ring = bell->AddComponent<audio_Random>();
    ring->audioSource = bell->AddComponent<AudioSource>();
    for (const char* name : {"ding", "dong"}) ring->impactSounds.emplace_back(Sound(name));
    // Null lets the first round pass, as there is no earlier sound to compare with. With two
    // sounds and no repeats, the rounds have to alternate. No step is taken in the loop, so the
    // choice must be made within SetActive(true) itself.
    AudioClip* last = nullptr;
    for (int i = 0; i < 6; ++i) {
        bell->SetActive(true);
        EXPECT_NE(ring->impactSounds[0].get(), last);
        last = ring->impactSounds[0].get();
        bell->SetActive(false);
    }
}

TEST_F(AnimationSoundAndBodiesTest, WindAnimationsPlayAsTheSelfSwitcherTurnsItsObjectOnAndOff) {
    GameObject* holder = Make("Holder");
    const std::vector<std::string> states = {"Blow", "Calm"};
    // The animator sits on Holder and not on Gust, so it keeps running after Gust is switched off
    // and can still show "Calm".
    Animator* animator = AnimatorWithStates(*holder, states);
    GameObject* gust = Make("Gust");
    gust->SetActive(false);
    auto* wind = gust->AddComponent<disableenableself>();
    wind->animator = animator;
    // One clip in each list leaves nothing to chance: the state tells whether switching on or
    // switching off was handled.
    wind->windAnim = {Clip("Blow")};
    wind->windAnimOff = {Clip("Calm")};
    gust->SetActive(true);
    Step(kFrame);
    EXPECT_EQ(Playing(*animator, states), "Blow");
    gust->SetActive(false);
    Step(kFrame);
    EXPECT_EQ(Playing(*animator, states), "Calm");
}

TEST_F(AnimationSoundAndBodiesTest, RandomSpeedsAndPitchesStayWithinTheirRanges) {
    Random::InitState(3);
    // The minima start above the expected ranges and the maxima below them, so the first prop
    // replaces each of these values.
    float lowest = 10, highest = 0, lowestPitch = 10, highestPitch = 0, lowestHit = 10, highestHit = 0;
    for (int i = 0; i < 200; ++i) {
        GameObject* prop = Make("Prop");
        auto* speed = prop->AddComponent<RandomAnimSpeed>();
        speed->myan = prop->AddComponent<Animator>();
        speed->minSpeed = 0.5f;
        auto* pitch = prop->AddComponent<audio_pitch>();
        pitch->audioSource = prop->AddComponent<AudioSource>();
        // Lets both components set their random values; the speed and the pitch are read only
        // after this.
        Step(kFrame);
        lowest = std::min(lowest, speed->myan->speed);
        highest = std::max(highest, speed->myan->speed);
        lowestPitch = std::min(lowestPitch, pitch->audioSource->pitch);
        highestPitch = std::max(highestPitch, pitch->audioSource->pitch);
        // Works on the same AudioSource and overwrites its pitch, so it may come only after the
        // first pitch has been recorded.
        auto* sparks = prop->AddComponent<playColosion>();
        sparks->impa = pitch->audioSource.get();
        // Called directly, with the prop itself as the object hit, so no particle system is
        // needed.
        sparks->OnParticleCollision(*prop);
        lowestHit = std::min(lowestHit, sparks->impa->pitch);
        highestHit = std::max(highestHit, sparks->impa->pitch);
        Object::Destroy(prop);
    }
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LE(highest, 1.0f);
    // Staying within the limits is not enough, as a constant would do that too. These bounds also
    // demand spread: 200 draws have to come within 0.05 of both ends of 0.5 to 1.0, and the
    // pitches have to cover more than 0.25 of the 0.3 between 0.9 and 1.2.
    EXPECT_LT(lowest, 0.55f);
    EXPECT_GT(highest, 0.95f);
    EXPECT_GE(lowestPitch, 0.9f);
    EXPECT_LE(highestPitch, 1.2f);
    EXPECT_GT(highestPitch - lowestPitch, 0.25f);
    EXPECT_GE(lowestHit, 1.0f);
    EXPECT_LE(highestHit, 1.9f);
    EXPECT_GT(highestHit - lowestHit, 0.8f);
}

TEST_F(AnimationSoundAndBodiesTest, RagdollsHoldStillUntilTheyDieAndLimbsSwitchOnRequest) {
    GameObject* enemy = Make("Enemy");
    Animator* animator = enemy->AddComponent<Animator>();
    std::vector<Rigidbody*> bones;
    for (const char* name : {"Hips", "Leg", "Arm"}) {
        GameObject* bone = Make(name);
        // The bodies are never handed to ragdoltest; being children of the object it sits on is
        // their only link to it.
        bone->transform().SetParent(&enemy->transform(), false);
        bone->AddComponent<SphereCollider>();
        bones.push_back(bone->AddComponent<Rigidbody>());
    }
    enemy->AddComponent<ragdoltest>();
    Step(kFrame);
    for (Rigidbody* bone : bones) EXPECT_TRUE(bone->isKinematic) << bone->gameObject().name;
    // No step follows, so the bodies have to be released and the animator switched off within the
    // message itself. An animator left on would go on posing the bones against the physics.
    enemy->SendMessage("Die");
    for (Rigidbody* bone : bones) EXPECT_FALSE(bone->isKinematic) << bone->gameObject().name;
    EXPECT_FALSE(animator->enabled());

    // The leg is already free after "Die", so the kinematic flag set by DisableRagdoll is a real
    // change. The component is given no body and has to find the one on its own object.
    auto* limb = bones[1]->gameObject().AddComponent<bodyKinima>();
    Step(kFrame);
    EXPECT_EQ(limb->rb.get(), bones[1]);
    limb->DisableRagdoll();
    EXPECT_TRUE(bones[1]->isKinematic);
    EXPECT_FALSE(bones[1]->detectCollisions);
    limb->EnableRagdoll();
    EXPECT_FALSE(bones[1]->isKinematic);
    EXPECT_TRUE(bones[1]->detectCollisions);
}

TEST_F(AnimationSoundAndBodiesTest, AFollowerWalksAfterTheObjectTaggedOne) {
    Ground();
    // The agent needs a baked mesh to walk on, so a failed bake ends the test here instead of
    // letting the waits below run out.
    ASSERT_TRUE(navigation().Bake());
    GameObject* leader = Make("Leader");
    leader->SetTag("1");
    leader->transform().SetPosition({8, 0, 8});
    NavMeshAgent* agent = Agent("Follower", {-8, 0, -8});
    agent->gameObject().AddComponent<followplayer>();
    // From (-8, -8) to (8, 8) is about 22.6 units, so coming within 1 unit in 15 s takes an
    // average of roughly 1.4 units a second.
    ASSERT_TRUE(StepUntil([&] { return Flat(agent->transform().position(), {8, 0, 8}) < 1.0f; }, 15.0f));
    leader->transform().SetPosition({-8, 0, 8});  // it heads for where the leader is now
    EXPECT_TRUE(StepUntil([&] { return Flat(agent->transform().position(), {-8, 0, 8}) < 1.0f; }, 15.0f));

    // Nobody tagged "1": one warning, and it stands.
    LogCapture log;
    // Has to happen before Loner's first step, otherwise it would still find the leader and log
    // nothing.
    leader->SetTag("Untagged");
    Agent("Loner", {})->gameObject().AddComponent<followplayer>();
    Step(kFrame);
    EXPECT_EQ(log.Count("followplayer on \"Loner\": target (the object tagged \"1\") was not assigned"), 1);
}

TEST_F(AnimationSoundAndBodiesTest, TurningTowardATargetWhileTheOnScreenButtonIsHeld) {
    GameObject* target = Make("Target");
    // Seen from the origin the target lies along +X while an unturned object faces +Z, so both
    // turners start 90 degrees off.
    target->transform().SetPosition({10, 0, 0});
    GameObject* turret = Make("Turret");
    auto* turn = turret->AddComponent<rotateToface>();
    turn->target = &target->transform();
    turn->turnSpeed = 0.1f;
    GameObject* other = Make("Other");
    auto* turn2 = other->AddComponent<rotateToface2>();
    turn2->target = &target->transform();
    turn2->turnSpeed = 0.1f;
    Step(kFrame);
    // The on-screen button is looked up by name and comes back as a key code, so the scripted
    // source can hold it like a keyboard key.
    const KeyCode button = *KeyCodeFromName("rotateToface");
    // Degrees between an object's forward direction and +X. This equals the angle left to the
    // target because both turners stand at the origin.
    auto angle = [&](GameObject* o) { return Vector3::Angle(o->transform().forward(), {1, 0, 0}); };

    Step(kFrame);
    EXPECT_FLOAT_EQ(angle(turret), 90.0f) << "nothing while the button is up";
    keys->Hold(button);
    Step(kFrame);
    // With turnSpeed 0.1 each frame removes a tenth of the remaining angle: 90 × 0.9 = 81. After
    // 100 more frames 81 × 0.9^100 is about 0.002, well below the 0.1 asked for.
    EXPECT_NEAR(angle(turret), 81.0f, 0.01f) << "a tenth of the way a frame";
    for (int i = 0; i < 100; ++i) Step(kFrame);
    EXPECT_LT(angle(turret), 0.1f);
    // The second kind turned for the first 0.1 s the button was held, and then stood.
    const float firstTurn = angle(other);
    // A tenth a frame over about six frames would leave 90 × 0.9^6, roughly 48 degrees. The wide
    // bounds allow a few frames either way but rule out both no turn and a turn that never
    // stopped.
    EXPECT_LT(firstTurn, 89.0f);
    EXPECT_GT(firstTurn, 30.0f);

    keys->Hold(KeyCode::W);
    Step(kFrame);
    const float afterPress = angle(other);
    EXPECT_LT(afterPress, firstTurn) << "a press of W turns it again";
    for (int i = 0; i < 3; ++i) Step(kFrame);
    EXPECT_LT(angle(other), afterPress) << "it keeps turning for 0.1 s";
    // With the four frames before, this makes 14 since W went down, or about 0.23 s, so the 0.1 s
    // are surely over. W is not let go in between, which shows that holding it does not prolong
    // the turn.
    for (int i = 0; i < 10; ++i) Step(kFrame);
    const float stopped = angle(other);
    for (int i = 0; i < 10; ++i) Step(kFrame);
    EXPECT_FLOAT_EQ(angle(other), stopped) << "then stops until W goes down again";
    // Shows that the time limit ended the turn: an object already facing the target would also
    // stand still and pass the check above.
    EXPECT_GT(stopped, 1.0f);
}

}  // namespace
