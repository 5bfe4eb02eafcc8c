#pragma once

#include "engine/core/Fields.hpp"

namespace Ostrel::SaveServices {

// A record kept in the save file. Its fields are described once, in file order; a default-made record
// holds the values that a field keeps when the file lacks it or gives null.
class IState {
public:
    virtual ~IState() = default;
    virtual void DescribeFields(Engine::FieldVisitor& fields) = 0;
};

}  // namespace Ostrel::SaveServices
