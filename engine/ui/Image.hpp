#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

#include "engine/core/Fields.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiGeometry.hpp"

namespace Engine {

enum class ImageType { Simple, Filled };
// Linear fills grow from one edge; the radial fill is a sector growing round the centre.
enum class FillMethod { Horizontal, Vertical, Radial };

template <>
struct EnumNames<ImageType> {
    static constexpr std::array<std::string_view, 2> names{"Simple", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array<std::string_view, 3> names{"Horizontal", "Vertical", "Radial"};
};

// A picture (by name; empty: a plain rectangle of the colour) stretched over the rectangle. A filled
// image shows only the part that fillAmount (0 to 1) gives: from the origin edge for linear fills
// (Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top), or a sector starting at the origin side
// (Radial: 0 bottom, 1 right, 2 top, 3 left) and turning clockwise or not. The pointer hits the whole
// rectangle whatever the fill.
//
// An image may show a model instead (`model`, a model name such as "skins/Knife"): the model seen
// from the front, turned by `modelRotation` (degrees about x, y, z), fitted into the rectangle and
// tinted by the colour. The backend renders it; the same name and rotation give the same picture.
class Image : public Graphic {
public:
    // A sector of a radial fill, in degrees counter-clockwise from the +x axis (the sweep is negative
    // when it runs clockwise).
    struct Sector {
        float startDegrees = 0.0f;
        float sweepDegrees = 0.0f;
    };

    Image() : Graphic(KindImage) {}
    Image(const Image&) = default;

    const std::string& GetSprite() const { return _sprite; }
    void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
    const std::string& GetModel() const { return _model; }
    void SetModel(std::string model) { _model = std::move(model); }
    glm::vec3 GetModelRotation() const { return _modelRotation; }
    void SetModelRotation(const glm::vec3& degrees) { _modelRotation = degrees; }
    ImageType GetType() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    int GetFillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    bool IsFillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    // Always in [0, 1]: every value written (from code or data) is clamped, NaN reads as 0.
    float GetFillAmount() const;
    void SetFillAmount(float amount);

    // The fraction of the picture shown: 1 for simple images.
    float GetVisibleFraction() const { return _type == ImageType::Filled ? GetFillAmount() : 1.0f; }
    // The shown part of `full` for simple images and linear fills (the whole of it for radial ones),
    // and the matching part of the picture in 0..1 picture coordinates.
    UiRect FilledPart(const UiRect& full, UiRect* pictureArea = nullptr) const;
    // The shown sector of a radial fill.
    Sector FilledSector() const;

    void DescribeFields(FieldVisitor& f) override;

private:
    std::string _sprite;
    std::string _model;
    glm::vec3 _modelRotation{0.0f};
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    int _fillOrigin = 0;
    bool _fillClockwise = true;
    float _fillAmount = 1.0f;
};

}  // namespace Engine
