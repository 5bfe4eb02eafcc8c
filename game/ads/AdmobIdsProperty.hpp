#pragma once

#include <string>

namespace Engine {
class FieldVisitor;
}

namespace Ads {

// The ad unit ids of one platform's build, set in the scene.
struct AdmobIdsProperty {
    std::string _bannerId;
    std::string _interId;
    std::string _startId;
    std::string _rewardId;

    const std::string& BannerId() const { return _bannerId; }
    const std::string& InterId() const { return _interId; }
    const std::string& StartId() const { return _startId; }
    const std::string& RewardId() const { return _rewardId; }

    void DescribeFields(Engine::FieldVisitor& f);
};

}  // namespace Ads
