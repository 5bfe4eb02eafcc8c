/*
 * Turns an image's fill settings into the part to draw: a cropped rectangle with matching picture
 * coordinates for linear fills, a start angle and sweep for radial ones.
 */
#include "engine/ui/Image.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {

float Image::GetFillAmount() const {
    // Clamped on reading too, because DescribeFields hands out _fillAmount itself and so bypasses
    // the setter. NaN is tested first since std::clamp would let it through.
    return std::isnan(_fillAmount) ? 0.0f : std::clamp(_fillAmount, 0.0f, 1.0f);
}

void Image::SetFillAmount(float amount) {
    _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

UiRect Image::FilledPart(const UiRect& full, UiRect* pictureArea) const {
    UiRect part = full;
    UiRect picture{glm::vec2(0.0f), glm::vec2(1.0f)};
    if (_type == ImageType::Filled && _fillMethod != FillMethod::Radial) {
        const int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
        const float f = GetFillAmount();
        part.size[axis] = full.size[axis] * f;
        picture.size[axis] = f;
        if (_fillOrigin == 1) {  // from the right or the top edge
            // With full.min 10, full.size 200 and a fill of 0.25 the part is 50 long and starts at
            // 160, showing the picture from 0.75 to 1.
            part.min[axis] = full.min[axis] + full.size[axis] - part.size[axis];
            picture.min[axis] = 1.0f - f;
        }
    }
    if (pictureArea)
        *pictureArea = picture;
    return part;
}

Image::Sector Image::FilledSector() const {
    // Origins bottom, right, top, left, as angles counter-clockwise from +x.
    static constexpr float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};
    // The unsigned cast keeps the index in 0 to 3 for negative origins as well: -1 gives 3.
    const float start = kStart[static_cast<unsigned>(_fillOrigin) % 4u];
    const float sweep = 360.0f * GetVisibleFraction();
    return {start, _fillClockwise ? -sweep : sweep};
}

void Image::DescribeFields(FieldVisitor& f) {
    Graphic::DescribeFields(f);
    f("sprite", _sprite);
    f("model", _model);
    f("modelRotation", _modelRotation);
    f("type", _type);
    f("fillMethod", _fillMethod);
    f("fillOrigin", _fillOrigin);
    f("fillClockwise", _fillClockwise);
    f("fillAmount", _fillAmount);
}

}  // namespace Engine
