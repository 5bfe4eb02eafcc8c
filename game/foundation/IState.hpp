#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.hpp"

namespace Ostrel::SaveServices {

// A record kept in the save file. Its fields are described once, in file order; a default-made record
// holds the values that a field keeps when the file lacks it or gives null.
class IState {
public:
    virtual ~IState() = default;
    virtual void DescribeFields(Engine::FieldVisitor& fields) = 0;
    // After a read from a file: brings values the game cannot use back into their range, adding one
    // line per change to `mended` ("field \"CurrentLevel\": -3 is below 1; it is read as 1").
    virtual void KeepInRange(std::vector<std::string>& mended) { (void)mended; }
};

}  // namespace Ostrel::SaveServices
