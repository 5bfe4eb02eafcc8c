/*
 * Hands the four ad unit ids to a field visitor, each under its member's name.
 */
#include "game/ads/AdmobIdsProperty.hpp"

#include "engine/core/Fields.hpp"

namespace Ads {

void AdmobIdsProperty::DescribeFields(Engine::FieldVisitor& f) {
    f("_bannerId", _bannerId);
    f("_interId", _interId);
    f("_startId", _startId);
    f("_rewardId", _rewardId);
}

}  // namespace Ads
