// The game's names keep its conventions (docs/game-conventions.md): every field, constant and event the
// framework classes of game/ declare, and every field and operation they register, is read from the sources and
// the registry and held to its rule. A planted mistake of each kind shows the checks see it.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "conventions/NamingRules.h"
#include "conventions/SourceMembers.h"
#include "engine/core/Reflection.h"

namespace {

using conventions::Declaration;
using conventions::DeclarationKind;
using conventions::ReadDeclarations;
using conventions::SpelledOtherwise;

// Names the design itself spells outside the framework's rules: public run-time state read by other classes,
// and one operation the level scripts call by that name.
constexpr SpelledOtherwise kSpelledOtherwise[] = {
    {"Tarrow::Core::Input::Axis", "CurrentValue", "an axis's smoothed value, shared by every reader"},
    {"Tarrow::Core::Input::Button", "LastUseTime", "a button's last use, shared by every reader"},
    {"Tarrow::Core::Weapons::Gun", "RoundsPerMagazine", "the gun's ammunition state, read by the HUD"},
    {"Tarrow::Core::Weapons::Gun", "CurrentRounds", "the gun's ammunition state, read by the HUD"},
    {"Tarrow::Core::Weapons::Gun", "Magazines", "the gun's ammunition state, read by the HUD"},
    {"Tarrow::Core::Weapons::Gun", "FireMode", "the fire mode in force, read by the HUD"},
    {"Tarrow::Core::Weapons::WeaponManager", "puckupAmmo", "the ammunition refill as the level scripts call it"},
    {"Tarrow::UI::Indicator", "TargetPosition", "a damage indicator's source, set by the indicators' owner"},
    {"Tarrow::UI::Indicator", "Alpha", "a damage indicator's life left, faded by the indicators' owner"},
    {"Tarrow::UI::RadarObject", "Icon", "a radar entry as the record names it, shared by every radar"},
    {"Tarrow::UI::RadarObject", "Owner", "a radar entry as the record names it, shared by every radar"},
    {"Tarrow::UI::WeaponIcon", "gunData", "an icon-table entry as level files name it"},
    {"Tarrow::UI::WeaponIcon", "icon", "an icon-table entry as level files name it"},
};

// Puts a declaration on one line for comparison. Parts that do not apply stay empty: a constant
// outside a class gives "T::C||kRate|constant", and a field of a class outside any namespace gives
// "|C|m_A|field".
std::string Describe(const Declaration& d) {
    // Anything that is neither a field nor an event is written as a constant, so a new kind needs
    // its own branch here or the expectations will misname it.
    const char* kind = d.kind == DeclarationKind::Field   ? "field"
                       : d.kind == DeclarationKind::Event ? "event"
                                                          : "constant";
    return d.nameSpace + "|" + d.className + "|" + d.name + "|" + kind;
}

// The last line ends in a newline too, so the expected texts below must as well. The order of the
// declarations is kept, which makes a comparison notice missing, extra and reordered ones.
std::string DescribeAll(const std::vector<Declaration>& declarations) {
    std::string joined;
    for (const Declaration& d : declarations) joined += Describe(d) + "\n";
    return joined;
}

// Runs planted source through the same reader, rule check and exception table as the real tree.
// The messages come back in the order of the declarations, and the result is empty when the source
// keeps the rules. The file name serves only as the place given to the rule check.
std::vector<std::string> FaultsIn(std::string_view source, std::string_view file = "planted.h") {
    std::vector<std::string> faults;
    for (const Declaration& declaration : ReadDeclarations(source))
        if (auto fault = conventions::NamingFault(declaration, file, kSpelledOtherwise)) faults.push_back(*fault);
    return faults;
}

// ---- Reading the sources ----------------------------------------------------------------------------------

TEST(SourceMembers, FindsDataMembersAndConstantsButNotFunctions) {
    // The source is parsed as text and never compiled, so a case may use types it does not
    // declare.
    struct Case {
        const char* what;
        const char* source;
        const char* expected;  // Describe() of each declaration found, one a line
    };
    // Some distinctions the expectations fix: a static constexpr or static const member is a
    // constant, while a changeable static and a const member of an instance are both fields. A
    // type declared inside a class carries the outer name, as in Outer::Fault, but an anonymous
    // namespace adds nothing, so Local is listed under T::C. Enumerators, aliases, friends and
    // forward declarations yield no entry.
    const Case cases[] = {
        {"fields, initialisers, several declarators, arrays",
         "namespace A::B { class C : public engine::Behaviour, public I { public: float m_X = 1.5f, m_Y{2};"
         " std::map<int, std::vector<float>> m_Table; int m_Cells[3] = {1, 2, 3}; private: bool m_Z; }; }",
         "A::B|C|m_X|field\nA::B|C|m_Y|field\nA::B|C|m_Table|field\nA::B|C|m_Cells|field\nA::B|C|m_Z|field\n"},
        {"functions of every kind are not members",
         "class C { public: C() = default; explicit C(int x) : m_A(x), m_B{x} {} virtual ~C() = default;"
         " void Fire() override; float Rate() const { return m_A; } bool operator==(const C&) const = default;"
         " explicit operator bool() const; template <class T> T Get() const; [[nodiscard]] int Count() const;"
         " static C* Instance(); auto Next() -> int; int m_A; int m_B; };",
         "|C|m_A|field\n|C|m_B|field\n"},
        {"constants, class-wide values and events",
         "namespace N { struct S { static constexpr float kMax = 3; static const char* const kName;"
         " static inline int s_Count = 0; const float m_Fixed = 1; engine::Event<engine::Vector3> DamageEvent;"
         " Event<> Done; }; }",
         "N|S|kMax|constant\nN|S|kName|constant\nN|S|s_Count|field\nN|S|m_Fixed|field\nN|S|DamageEvent|event\n"
         "N|S|Done|event\n"},
        {"callables held as members, with lambdas",
         "class C { std::function<void(int)> m_OnHit = [](int x) { if (x) { return; } }; void (*m_Raw)(int); };",
         "|C|m_OnHit|field\n"},
        {"nested classes, enums and types declared in a class",
         "namespace N { class Outer { public: enum class Mode { A, B = 2 }; struct Fault { std::string field;"
         " int line = 0; }; using Id = int; friend class Other; class Later; Mode m_Mode = Mode::A; }; }",
         "N|Outer::Fault|field|field\nN|Outer::Fault|line|field\nN|Outer|m_Mode|field\n"},
        {"namespace-scope constants, anonymous namespaces; variables and function bodies are not read",
         "namespace T::C { namespace { constexpr float kRate = 5.0f; const char* const kTag = \"x;\";"
         " int counter = 0; struct Local { int seen; }; } inline constexpr int kPool = 4;"
         " void Run() { struct Inside { int notRead; }; constexpr int kInside = 1; } }",
         "T::C||kRate|constant\nT::C||kTag|constant\nT::C|Local|seen|field\nT::C||kPool|constant\n"},
        {"comments, strings, raw strings and preprocessor lines hide nothing",
         "#define FIELD(x) int x;\n// int commented;\n/* int block; */ namespace N {\n"
         "const char* const kJson = R\"json({\"a\": 1; } class Fake { int inString; };)json\";\n"
         "struct S { char m_Quote = '{'; int m_Next; }; }",
         "N||kJson|constant\nN|S|m_Quote|field\nN|S|m_Next|field\n"},
        {"registrations and templates at namespace scope",
         "namespace N { template <class T, class U = int> class Box { T m_Value; }; }\n"
         "TARROW_REFLECT(N::Box<int>, engine::Behaviour, [](auto& c) { TARROW_FIELD(m_Value); })\n"
         "TARROW_ENUM(Mode, {{\"A\", Mode::A}});\nnamespace M { struct After { int m_Seen; }; }",
         "N|Box|m_Value|field\nM|After|m_Seen|field\n"},
        {"a function template is no class",
         "namespace N { template <class T> T* Choose(std::vector<T>& list) { int i = 0; return list[i]; }"
         " struct S { int m_Kept; }; }",
         "N|S|m_Kept|field\n"},
    };
    // The whole list is compared at once, so a function mistaken for a member fails the case just
    // as a missed field does. A failed expectation does not stop the loop, and the remaining cases
    // still run.
    for (const Case& c : cases) EXPECT_EQ(DescribeAll(ReadDeclarations(c.source)), c.expected) << c.what;
}

// ---- The rules, on planted mistakes -----------------------------------------------------------------------

TEST(NamingRules, PlantedMistakesAreCaughtWithTheNameToUse) {
    struct Case {
        const char* what;
        const char* source;
        const char* fault;  // part of the one message expected, or "" for none
    };
    // The expected part is mostly the corrected name: hitCount leads to m_HitCount, m_showAmmo to
    // m_ShowAmmo, kInfinite to k_Infinite and Rate to k_Rate. The namespace alone does not decide:
    // in Tarrow::Interfaces the data of IKillable is a fault, while the field of _head is left
    // alone. CurrentRounds passes only because the exception table has an entry for that name in
    // Gun.
    const Case cases[] = {
        {"a framework field in the scripts' lower case",
         "namespace Tarrow::Core::Weapons { class Gun { float damage = 10; }; }", "m_Damage"},
        {"a framework field in camel case after m_",
         "namespace Tarrow::UI { class Hud { bool m_showAmmo; }; }", "m_ShowAmmo"},
        {"a field of the weapons kit", "namespace Tarrow::WeaponsKit { class FireDamage { float minDamage; }; }",
         "m_MinDamage"},
        {"a run-time field without its prefix", "namespace Tarrow::Core::Player { class P { int Lives = 3; }; }",
         "m_Lives"},
        {"a class-wide field", "namespace Tarrow::Core::Weapons { class E { static int hitCount; }; }", "m_HitCount"},
        {"a record's field", "namespace Tarrow::Core::Player { struct Options { float frameSeconds; }; }",
         "m_FrameSeconds"},
        {"a constant without k_", "namespace Tarrow::Core::Items { class G { static constexpr int kInfinite = -1; }; }",
         "k_Infinite"},
        {"a namespace constant without k_",
         "namespace Tarrow::PostProcessing { namespace { constexpr float Rate = 2; } }",
         "k_Rate"},
        {"an event in lower case", "namespace Tarrow::Core::Player { class P { engine::Event<> landingEvent; }; }",
         "PascalCase"},
        {"data in a contract", "namespace Tarrow::Interfaces { class IKillable { float m_Health; }; }",
         "contract"},
        {"the conventions kept", "namespace Tarrow::Core::Weapons { class Gun { float m_Damage = 10;"
         " static constexpr float k_MaxRange = 100; engine::Event<int> ShotEvent; }; }", ""},
        {"a spelling the design gives",
         "namespace Tarrow::Core::Weapons { class Gun { int CurrentRounds = 0; }; }", ""},
        {"the engine's hook for reflected structs",
         "namespace Tarrow::Core { struct S { static constexpr const char* kReflectedStruct = \"S\"; }; }", ""},
        {"a game script keeps its free-form spellings", "class _middle_crall { float health = 100; int Hits; };", ""},
        {"the pool library keeps its own", "namespace Cinder { class PooledObject { bool m_acquired; }; }", ""},
        {"a hit zone of the game in the contracts' namespace",
         "namespace Tarrow::Interfaces { class _head { float damageMultiplier = 2; }; }", ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> faults = FaultsIn(c.source);
        // The view compares characters. Comparing the plain pointer with "" would compare
        // addresses, which need not match even for equal text.
        if (std::string_view(c.fault).empty()) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults.front());
        } else {
            // One mistake must give exactly one message, so a name reported under two rules fails
            // here. The assertion also protects the calls to front() below, and when it fails the
            // later cases are not run.
            ASSERT_EQ(faults.size(), 1u) << c.what;
            EXPECT_NE(faults.front().find(c.fault), std::string::npos) << c.what << ": " << faults.front();
            EXPECT_EQ(faults.front().rfind("planted.h:1: ", 0), 0u) << "the message starts with the place: "
                                                                     << faults.front();
        }
    }
}

// ---- The tree ---------------------------------------------------------------------------------------------

TEST(NamingConventions, TheGameSourcesKeepThem) {
    // The root comes from the build, so the test finds the sources whatever folder it is started
    // from.
    const std::filesystem::path root = TARROW_SOURCE_DIR;
    std::vector<std::string> faults;
    // Both counts guard against passing for the wrong reason: with no files read or no members
    // recognised, the list of faults would be empty as well.
    int files = 0, declarations = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "game")) {
        const std::string extension = entry.path().extension().string();
        // Other files are skipped before they are counted, so only headers and sources with
        // exactly these extensions go towards the minimum below.
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        std::ifstream in(entry.path());
        // The file is read whole because a declaration can run over several lines, and the reader
        // needs the namespaces and classes opened earlier in the text.
        std::stringstream text;
        text << in.rdbuf();
        // The path is taken from the root and written with forward slashes, so a message reads
        // game/... wherever the checkout lies.
        const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
        ++files;
        for (const Declaration& declaration : ReadDeclarations(text.str())) {
            ++declarations;
            // Faults are collected instead of failing on the spot, so one run lists all the names
            // to change.
            if (auto fault = conventions::NamingFault(declaration, file, kSpelledOtherwise)) faults.push_back(*fault);
        }
    }
    // This one is an assertion because with hardly any files read the checks after it would say
    // nothing about the game.
    ASSERT_GT(files, 50) << "game/ was not found under " << root;
    // A lower bound, so the game can grow freely. It fails when the reader starts to skip members,
    // which would otherwise look like a tree without faults.
    EXPECT_GT(declarations, 500) << "the reader no longer sees the game's members";
    std::string listed;
    for (const std::string& fault : faults) listed += "  " + fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " names outside the conventions (docs/game-conventions.md):\n"
                                << listed;
}

// As written in code, namespaces included: "Tarrow::Core::Weapons::Gun".
std::string QualifiedName(const std::type_index& type) {
    // The demangler sets this to 0 on success.
    int status = 0;
    // The returned buffer is allocated with malloc, so it has to be released with free and not
    // delete, hence the custom deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // The text is copied into the returned string before the buffer is freed. If demangling fails
    // the raw name is returned; it has no "::" in it, so the caller below passes over that class.
    return status == 0 && demangled ? demangled.get() : type.name();
}

// Complements the reading of the sources: this looks at the names given as text at registration,
// which may differ from the members' own names, and at operations, which the source reader leaves
// out as functions.
TEST(NamingConventions, TheFrameworkClassesRegisterThem) {
    std::vector<std::string> faults;
    int checked = 0;
    for (const engine::ClassInfo* info : engine::Registry::All()) {
        const std::string qualified = QualifiedName(info->type);
        // Splits off the class name: for Tarrow::Core::Weapons::Gun the last separator is at 21,
        // and the first 21 characters are the namespace Tarrow::Core::Weapons.
        const std::size_t last = qualified.rfind("::");
        // The test for npos has to come first. A class outside any namespace has no separator, and
        // substr with npos would pass its whole name off as a namespace.
        if (last == std::string::npos || !conventions::IsFrameworkNamespace(qualified.substr(0, last))) continue;
        ++checked;
        // Owner and name must both match exactly, so puckupAmmo is accepted in WeaponManager and
        // nowhere else. The table does not say whether an entry is a field or an operation, and
        // the lambda serves both loops below.
        auto allowed = [&](const std::string& name) {
            for (const SpelledOtherwise& entry : kSpelledOtherwise)
                if (qualified == entry.owner && name == entry.name) return true;
            return false;
        };
        // The rule is asked first and the table only when it fails, so an entry for a name that
        // already keeps the rule has no effect here.
        for (const engine::FieldInfo& field : info->ownFields())
            if (!conventions::IsFieldName(field.name) && !allowed(field.name))
                faults.push_back(qualified + ": field \"" + field.name + "\" is not m_PascalCase");
        // Operations carry no prefix and only need PascalCase. The class name goes into the
        // message because the registry gives no file or line to point to here.
        for (const engine::OperationInfo& operation : info->m_Operations)
            if (!conventions::IsPascalCase(operation.name) && !allowed(operation.name))
                faults.push_back(qualified + ": operation \"" + operation.name + "\" is not capitalised");
    }
    // Counted after the namespace filter, so registered classes from outside the framework cannot
    // hide that the game's own are gone. It is an expectation, so the faults found are still
    // listed afterwards.
    EXPECT_GT(checked, 40) << "the game's framework classes are no longer registered";
    std::string listed;
    for (const std::string& fault : faults) listed += "  " + fault + "\n";
    EXPECT_TRUE(faults.empty()) << listed;
}

}  // namespace
