/*
 * Hides a picture when a collider with the expected tag enters this object's trigger, and shows it
 * again on reset.
 */
#include "game/ui/LoadingItemController.hpp"

#include "engine/core/Fields.hpp"
#include "engine/physics/Collider2D.hpp"

namespace Ostrel::UI::Loading {

void LoadingItemController::DescribeFields(Engine::FieldVisitor& f) { f("hideImage", hideImage); }

void LoadingItemController::ResetItem() {
    if (hideImage) hideImage->SetEnabled(true);
}

void LoadingItemController::OnTriggerEnter2D(Engine::Collider2D& other) {
    // Only the image is disabled, not the object.
    if (other.CompareTag("LoadingItem") && hideImage) hideImage->SetEnabled(false);
}

}  // namespace Ostrel::UI::Loading
