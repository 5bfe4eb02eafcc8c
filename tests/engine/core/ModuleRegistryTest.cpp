// The modules of a runtime: one of each type, owned by the runtime, torn down after its objects, the
// last made first.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "engine/core/ModuleRegistry.hpp"

using namespace Engine;

namespace {

using Journal = std::vector<std::string>;

// Notes its teardown in a journal.
struct Noted {
    Noted(Journal& to, std::string label) : journal(to), name(std::move(label)) {}
    // A base destructor runs after the derived one's body. For Late this puts "late goes" after
    // its request for Third, which is still alive at that point.
    virtual ~Noted() { journal.push_back(name + " goes"); }
    // Held by reference and written during teardown, so each test declares its journal before the
    // runtime that owns the modules.
    Journal& journal;
    std::string name;
};
struct First : Noted {
    using Noted::Noted;
};
struct Second : Noted {
    using Noted::Noted;
};
struct Third : Noted {
    using Noted::Noted;
};
// Asks for another module while it is torn down.
struct Late : Noted {
    Late(Journal& to, Runtime& rt) : Noted(to, "late"), runtime(rt) {}
    // Adds a module while the registry is being emptied. The newcomer must be torn down too, or
    // "made in teardown goes" would be missing from the journal.
    ~Late() override {
        runtime.Modules().FindOrMake<Third>(
            [&] { return std::make_unique<Third>(journal, "made in teardown"); });
    }
    Runtime& runtime;
};

// On its object's way out, notes whether the module it speaks to is still there.
struct UsesFirst : Component {
    // Must be set before the object dies, since the destructor writes through it without a check.
    Journal* journal = nullptr;
    ~UsesFirst() override {
        journal->push_back(GetRuntime().Modules().Find<First>() ? "object goes, first still there"
                                                                : "object goes, first gone");
    }
};

TEST(Modules, TornDownAfterTheObjectsLastMadeFirst) {
    Journal journal;
    {
        // The inner scope ends the runtime, so the whole teardown is in the journal before it is
        // compared.
        TestSupport::World w;
        ModuleRegistry& modules = w.runtime.Modules();
        modules.Install(std::make_unique<First>(journal, "first"));
        modules.FindOrMake<Second>([&] { return std::make_unique<Second>(journal, "second"); });
        modules.Install(std::make_unique<Late>(journal, w.runtime));
        w.runtime.CreateObject("user").AddComponent<UsesFirst>().journal = &journal;
        EXPECT_TRUE(journal.empty());
    }
    // Modules were made as first, second, late, and go in reverse. Third is made while late is
    // going, so it is the newest one left and goes before second.
    EXPECT_EQ(journal, (Journal{"object goes, first still there", "late goes", "made in teardown goes",
                                "second goes", "first goes"}));
}

TEST(Modules, OneOfEachTypeAndAnInstalledOneReplacesTheOldAtOnce) {
    Journal journal;
    TestSupport::World w;
    ModuleRegistry& modules = w.runtime.Modules();
    EXPECT_EQ(modules.Find<First>(), nullptr);
    First& made = modules.FindOrMake<First>([&] { return std::make_unique<First>(journal, "made"); });
    EXPECT_EQ(&modules.FindOrMake<First>([&]() -> std::unique_ptr<First> {
        // The factory may run only when no module of the type exists, so reaching this line is a
        // failure.
        ADD_FAILURE() << "made twice";
        return nullptr;
    }),
              &made);
    First& replacement = modules.Install(std::make_unique<First>(journal, "replacement"));
    // The old module is destroyed within Install, so a reference to it, such as made, is dangling
    // from here on.
    EXPECT_EQ(journal, (Journal{"made goes"}));
    EXPECT_EQ(modules.Find<First>(), &replacement);
    EXPECT_EQ(modules.Find<Second>(), nullptr);
    // Looking for Second with Find did not create one; only FindOrMake and Install add modules.
    EXPECT_EQ(modules.Count(), 1u);
}

TEST(Modules, EachRuntimeHasItsOwnAndANewOneAtTheSameAddressStartsEmpty) {
    Journal journal;
    Backends::HeadlessPlatform platform;
    Runtime other(platform);
    std::optional<Runtime> runtime;
    runtime.emplace(platform);
    // std::optional keeps its value in place, so the second emplace builds a runtime at this same
    // address. Modules looked up by address alone would wrongly reappear in it.
    Runtime* const address = &*runtime;
    runtime->Modules().Install(std::make_unique<First>(journal, "first"));
    EXPECT_EQ(other.Modules().Find<First>(), nullptr);
    other.Modules().Install(std::make_unique<First>(journal, "other's"));
    EXPECT_NE(other.Modules().Find<First>(), runtime->Modules().Find<First>());

    runtime.reset();
    EXPECT_EQ(journal, (Journal{"first goes"}));
    runtime.emplace(platform);
    ASSERT_EQ(&*runtime, address);
    EXPECT_EQ(runtime->Modules().Find<First>(), nullptr);
    EXPECT_EQ(runtime->Modules().Count(), 0u);
    // Ending one runtime leaves the modules of another untouched, even though both share a
    // platform.
    ASSERT_NE(other.Modules().Find<First>(), nullptr);
    EXPECT_EQ(other.Modules().Find<First>()->name, "other's");
}

}  // namespace
