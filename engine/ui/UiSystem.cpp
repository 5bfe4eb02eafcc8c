/*
 * Turns a tree of UI objects into an ordered list of things to draw, and sends pointer events to
 * the objects they land on. Both start from the sorted root canvases and place each object by its
 * parent's frame, but drawing walks parents first and hit testing walks the other way, so what is
 * drawn last is hit first. A press is remembered from down to up, and a click needs the same
 * object at both ends. Handlers may change the tree while they run, so targets and handler lists
 * are taken beforehand and held through Ref.
 */
#include "engine/ui/UiSystem.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/core/Guarded.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/PointerHandlers.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/TouchArea.hpp"

namespace Engine {

namespace {

// What the UI components of one object say, read in one pass over its components.
struct Parts {
    static constexpr int kKept = 2;  // graphics remembered; an object with more is read again
    const RectTransform* rect = nullptr;
    const Graphic* graphics[kKept] = {};
    int graphicCount = 0;
    bool catchesRays = false;
};

// `group` is both input and output: each canvas group on the object is applied to the state the
// caller passes in. The first RectTransform wins, and disabled graphics are neither drawn nor able
// to catch the pointer.
Parts ReadParts(const GameObject& o, UiGroupState& group) {
    Parts parts;
    for (const auto& c : o.GetComponentList()) {
        const UiBehaviour* ui = UiBehaviour::Of(c);
        if (!ui)
            continue;
        switch (ui->GetUiKind()) {
            case UiBehaviour::KindRect:
                if (!parts.rect)
                    parts.rect = static_cast<const RectTransform*>(ui);
                break;
            case UiBehaviour::KindGroup:
                static_cast<const CanvasGroup*>(ui)->Apply(group);
                break;
            case UiBehaviour::KindImage:
            case UiBehaviour::KindText:
                if (ui->IsEnabled()) {
                    const auto* g = static_cast<const Graphic*>(ui);
                    if (parts.graphicCount < Parts::kKept)
                        parts.graphics[parts.graphicCount] = g;
                    // Counts on past kKept without storing. With three enabled graphics the count
                    // is 3 and two are kept, which tells CollectDraws to read the components
                    // again.
                    ++parts.graphicCount;
                    parts.catchesRays = parts.catchesRays || g->IsRaycastTarget();
                }
                break;
            case UiBehaviour::KindTouchArea:
                // A touch area catches the pointer without adding a graphic, so an object can be
                // hit with nothing drawn on it.
                parts.catchesRays = parts.catchesRays || ui->IsEnabled();
                break;
            case UiBehaviour::KindCanvas:
            case UiBehaviour::KindButton:
                break;
        }
    }
    return parts;
}

// The object of the canvas being walked takes the root frame and ignores `parent`; any other
// object is placed within its parent's frame. A canvas nested deeper is therefore laid out like an
// ordinary child.
UiFrame FrameOf(const GameObject& o, const Parts& parts, const Canvas& canvas, const UiFrame& parent) {
    return &o == &canvas.GetGameObject() ? canvas.GetRootFrame() : ChildFrame(o, parts.rect, parent);
}

void AddDraw(const Graphic& g, const GameObject& o, const Canvas& canvas, const UiFrame& frame,
             const UiGroupState& group, std::vector<UiDrawItem>& out) {
    UiDrawItem item;
    item.graphic = &g;
    if (g.GetUiKind() == UiBehaviour::KindImage) {
        item.image = static_cast<const Image*>(&g);
    } else {
        item.text = static_cast<const TextLabel*>(&g);
    }
    item.canvas = &canvas;
    item.screenRect = frame.ScreenRect();
    item.size = frame.rect.size;
    // The scale can be negative where the frame is mirrored; the absolute value keeps sizes in
    // pixels positive.
    item.pixelsPerUnit = glm::abs(frame.toScreen.scale);
    if (const Button* b = g.GetTintSource()) {
        // A button on this object sees the same groups as the walk has gathered.
        const bool groups = &b->GetGameObject() == &o
                                ? group.interactable
                                : CanvasGroup::Combined(b->GetGameObject()).interactable;
        // A tint source on another object may sit under different groups, which is why its
        // interactable state is asked for separately. The tint and the state use the same answer,
        // so they agree.
        item.tint = b->TintFor(groups);
        item.button = b->StateFor(groups);
    }
    item.groupAlpha = group.alpha;
    // One factor of zero is enough to drop the item: alpha 0.5 with tint 1 and group 0 gives 0,
    // while 0.5 * 0.5 * 0.8 = 0.2 is kept.
    if (g.GetAlpha() * item.tint.a * item.groupAlpha > 0.0f)
        out.push_back(item);
}

// `group` is passed by value, so what an object's groups change reaches its own graphics and its
// descendants but not its siblings.
void CollectDraws(const GameObject& o, const Canvas& canvas, const UiFrame& parent, UiGroupState group,
                  std::vector<UiDrawItem>& out) {
    // Must run before the draws below, since it also updates `group` for this object.
    const Parts parts = ReadParts(o, group);
    const UiFrame frame = FrameOf(o, parts, canvas, parent);
    if (parts.graphicCount <= Parts::kKept) {
        for (int i = 0; i < parts.graphicCount; ++i)
            AddDraw(*parts.graphics[i], o, canvas, frame, group, out);
    } else {
        for (const auto& c : o.GetComponentList())
            if (const UiBehaviour* ui = UiBehaviour::Of(c); ui && ui->IsGraphic() && ui->IsEnabled())
                AddDraw(*static_cast<const Graphic*>(ui), o, canvas, frame, group, out);
    }
    // Children follow the object's own graphics in the list, which puts them on top.
    for (const Transform* child : o.GetTransform().GetChildren()) {
        const GameObject& co = child->GetGameObject();
        if (co.IsActiveInHierarchy())
            CollectDraws(co, canvas, frame, group, out);
    }
}

// The topmost hit below `o`: children before the object itself, last ones first.
GameObject* HitTest(GameObject& o, const Canvas& canvas, const UiFrame& parent, glm::vec2 point) {
    // A fresh state is enough here: an ancestor that switched blocking off has already returned
    // before the walk got this far.
    UiGroupState group;
    const Parts parts = ReadParts(o, group);
    if (!group.blocksRaycasts)
        return nullptr;  // and nothing inside can block either
    const UiFrame frame = FrameOf(o, parts, canvas, parent);
    const auto& children = o.GetTransform().GetChildren();
    // Children are tried even when the point lies outside this object's rectangle, so a child that
    // sticks out of its parent can still be hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject& co = (*it)->GetGameObject();
        if (!co.IsActiveInHierarchy())
            continue;
        if (GameObject* hit = HitTest(co, canvas, frame, point))
            return hit;
    }
    return parts.catchesRays && frame.ScreenRect().Contains(point) ? &o : nullptr;
}

// The handler kinds are separate interfaces from Component, so dynamic_cast is what finds them. A
// handler that is switched off does not count, and the search goes on to the parents.
template <class H>
bool HasHandler(const GameObject& o) {
    for (const auto& c : o.GetComponentList())
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled())
            return true;
    return false;
}

// Starts at `from` itself and climbs, so the nearest handler wins: a hit on a label inside a
// button ends at the button. A null `from` gives nullptr.
template <class H>
GameObject* FindHandlerObject(GameObject* from) {
    for (Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->GetParent())
        if (HasHandler<H>(t->GetGameObject()))
            return &t->GetGameObject();
    return nullptr;
}

// Calls every handler of kind H on `o`; each is checked again just before its call, since an earlier
// one may have switched it off.
template <class H, class F>
void Send(GameObject& o, const char* what, F&& call) {
    // The list is complete before the first call, because a handler may add or remove components
    // and upset a loop over the live list. The Ref beside each pointer tells whether the component
    // still exists.
    std::vector<std::pair<Ref<Component>, H*>> handlers;
    for (const auto& c : o.GetComponentList())
        if (H* h = dynamic_cast<H*>(c.get()))
            handlers.emplace_back(c.get(), h);
    // Copied because a handler may destroy the object while later messages still need its name.
    const std::string name = o.GetName();
    for (auto& entry : handlers) {
        // Named copies rather than a structured binding: clang 14 cannot capture those in the lambda.
        const Ref<Component>& component = entry.first;
        H* handler = entry.second;
        if (!component || !component->IsActiveAndEnabled())
            continue;
        Guarded(
            "UI", [&] { return fmt::format("{} on \"{}\"", what, name); }, [&] { call(*handler); });
    }
}

}  // namespace

// ---------------------------------------------------------------- the UI of a runtime

UiSystem& UiSystem::Of(Runtime& runtime) {
    if (UiSystem* ui = runtime.Modules().Find<UiSystem>())
        return *ui;
    // The hook looks the UI up at every frame, so it never reaches one that has gone.
    runtime.AddHook(FrameHook::Input, [&runtime] {
        if (UiSystem* ui = runtime.Modules().Find<UiSystem>())
            for (const InputEvent& e : runtime.GetInput().Events())
                ui->HandleInput(e);
    });
    // The constructor is private, so std::make_unique could not reach it.
    return runtime.Modules().Install(std::unique_ptr<UiSystem>(new UiSystem(runtime)));
}

UiSystem* UiSystem::Find(const Runtime& runtime) {
    return runtime.Modules().Find<UiSystem>();
}

UiSystem::UiSystem(Runtime& runtime)
    : _runtime(runtime), _measure(std::make_shared<MonospaceTextMeasurer>()) {}

UiSystem::~UiSystem() = default;

void UiSystem::SetTextMeasurer(std::shared_ptr<const TextMeasurer> measure) {
    // Keeps `_measure` from ever being null, which GetTextMeasurer relies on when it dereferences
    // it.
    _measure = measure ? std::move(measure) : std::make_shared<MonospaceTextMeasurer>();
}

void UiSystem::AddCanvas(Canvas& canvas) {
    // Adding a canvas again moves it to the end instead of listing it twice.
    RemoveCanvas(canvas);
    _canvases.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    // Also sweeps out entries whose canvas no longer exists.
    std::erase_if(_canvases, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

const std::vector<Canvas*>& UiSystem::GetCanvases() const {
    // The returned list is one shared buffer refilled by each call, so a caller must not keep it,
    // or loop over it, across another call.
    _ordered.clear();
    for (const Ref<Canvas>& c : _canvases)
        if (c && c->IsActiveAndEnabled() && c->IsRootCanvas())
            _ordered.push_back(c.Get());
    // The sort is stable, so equal orders stay in order of enabling: A, B, C with orders 1, 0, 1
    // come out as B, A, C.
    std::stable_sort(_ordered.begin(), _ordered.end(),
                     [](const Canvas* a, const Canvas* b) { return a->GetSortOrder() < b->GetSortOrder(); });
    return _ordered;
}

void UiSystem::BuildDrawList(std::vector<UiDrawItem>& out) const {
    out.clear();
    for (const Canvas* canvas : GetCanvases())
        CollectDraws(canvas->GetGameObject(), *canvas, canvas->GetRootFrame(), UiGroupState{}, out);
}

GameObject* UiSystem::Raycast(glm::vec2 screen) const {
    const std::vector<Canvas*>& canvases = GetCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas& canvas = **it;
        if (GameObject* hit = HitTest(canvas.GetGameObject(), canvas, canvas.GetRootFrame(), screen))
            return hit;
    }
    return nullptr;
}

// ---------------------------------------------------------------- pointer routing

void UiSystem::HandleInput(const InputEvent& event) {
    // Moves are not routed, so sliding off an element changes nothing until the pointer goes up.
    switch (event.kind) {
        case InputEvent::Kind::PointerDown:
            PointerDown(event.position);
            break;
        case InputEvent::Kind::PointerUp:
            PointerUp(event.position, false);
            break;
        case InputEvent::Kind::PointerCancel:
            PointerUp(event.position, true);
            break;
        case InputEvent::Kind::PointerMove:
        case InputEvent::Kind::Back:
        case InputEvent::Kind::Quit:
            break;
    }
}

void UiSystem::PointerDown(glm::vec2 position) {
    if (_pressing)
        PointerUp(position, true);
    PointerEventData data;
    data.position = data.pressPosition = position;
    data.hit = Raycast(position);
    GameObject* target = FindHandlerObject<PointerDownHandler>(data.hit);
    // Set before any handler runs, so that GetPressedObject already answers during OnPointerDown.
    _pressing = true;
    _pressPosition = position;
    if (target) {
        _pressed = target;
        Send<PointerDownHandler>(*target, "OnPointerDown",
                                 [&](PointerDownHandler& h) { h.OnPointerDown(data); });
    } else {
        // With no down handler, the nearest click handler holds the press, so that the up event
        // can be matched against it.
        _pressed = FindHandlerObject<PointerClickHandler>(data.hit);
    }
}

void UiSystem::PointerUp(glm::vec2 position, bool cancelled) {
    if (!_pressing)
        return;
    // The press is cleared before the handlers run, so one that asks for the pressed object, or
    // feeds in a new event, finds no press held.
    _pressing = false;
    const Ref<GameObject> pressed = std::exchange(_pressed, nullptr);
    PointerEventData data;
    data.position = position;
    data.pressPosition = _pressPosition;
    data.cancelled = cancelled;
    // Stays null on a cancel, which rules out the click below while the up handlers still hear of
    // it through `cancelled`.
    Ref<GameObject> clickTarget;
    if (!cancelled) {
        data.hit = Raycast(position);
        clickTarget = FindHandlerObject<PointerClickHandler>(data.hit);
    }
    if (pressed)
        Send<PointerUpHandler>(*pressed, "OnPointerUp", [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    // Targets are those found before the up handlers ran, which may have changed the tree.
    if (pressed && clickTarget == pressed)
        Send<PointerClickHandler>(*pressed, "OnPointerClick",
                                  [&](PointerClickHandler& h) { h.OnPointerClick(data); });
}

// ---------------------------------------------------------------- draw items

glm::vec4 UiDrawItem::Color() const {
    // The tint scales all four channels, the group opacity only alpha: 0.8 with tint alpha 0.5 and
    // group 0.5 ends at 0.2.
    glm::vec4 c = graphic->GetColor() * tint;
    c.a *= groupAlpha;
    return c;
}

const TextLayout& UiDrawItem::Layout(const TextMeasurer& measure) const {
    // Laid out in the label's own units, not window pixels; `pixelsPerUnit` carries the scale
    // between them.
    return text->GetLayout(measure, size);
}

glm::vec4 UiDrawItem::RunColor(const TextRun& run) const {
    glm::vec4 c = (text ? text->GetRunColor(run) : graphic->GetColor()) * tint;
    c.a *= groupAlpha;
    return c;
}

}  // namespace Engine
