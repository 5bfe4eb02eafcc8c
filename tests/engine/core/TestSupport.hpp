/*
 * Gives tests a runtime they step by hand and a component that records its lifecycle calls.
 * Recorders that share a journal add to it in call order, so the order across objects can be
 * compared as plain strings.
 */
#pragma once

#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"

namespace TestSupport {

// A runtime on the headless platform, stepped in fixed real-time frames.
struct World {
    Backends::HeadlessPlatform platform;
    // Must stay declared after platform, which it is built on and must not outlive.
    Engine::Runtime runtime{platform};
    void Step(double seconds = 0.02) { platform.Step(runtime, seconds); }
};

// Writes every lifecycle call it receives into a shared journal as "<name>.<Hook>".
class Recorder : public Engine::Component {
public:
    explicit Recorder(std::vector<std::string>* journalTo = nullptr, std::string name = "r")
        : journal(journalTo), label(std::move(name)) {}
    // A copy shares the journal and the label, so its entries look like the original's.
    Recorder(const Recorder&) = default;

    // Not owned: it has to outlive the recorder, whose OnDestroy still writes to it. Null turns
    // recording off.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    int value = 0;
    Engine::Ref<Engine::GameObject> target;
    Engine::Ref<Recorder> peer;

    void DescribeFields(Engine::FieldVisitor& f) override {
        f("label", label);
        f("value", value);
        f("target", target);
        f("peer", peer);
    }

protected:
    void Note(const char* hook) {
        if (journal) journal->push_back(label + "." + hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
};

}  // namespace TestSupport
