/*
 * Prepares a level's road in a fixed order: first the path, then the tile stretched to its length,
 * then the objects, which come last because they are posed by distance along the finished path. A
 * step whose reference is unset is skipped.
 */
#include "game/road/MainPathController.hpp"

#include "engine/core/Fields.hpp"
#include "game/road/PathObjectsCreator.hpp"

namespace Ostrel::Road {

float RoadLength(const std::vector<Data::RoadSector>& roadSectors) {
    float length = 0.0f;
    for (const Data::RoadSector& s : roadSectors) length += s.SectorLenght;
    return length;
}

void MainPathController::DescribeFields(Engine::FieldVisitor& f) {
    f("roadBuilder", roadBuilder);
    f("handTile", handTile);
    f("handTileMultiplier", handTileMultiplier, Engine::Range(0.0f, 1000.0f));
    f("pathObjectsCreator", pathObjectsCreator);
}

void MainPathController::GeneratePath(const std::vector<Data::RoadSector>& roadSectors) {
    if (roadBuilder) roadBuilder->GeneratePath(roadSectors);
    GenerateHandTile(roadSectors);
    if (pathObjectsCreator) pathObjectsCreator->CreateObjectsInPath(roadSectors);
}

void MainPathController::GenerateHandTile(const std::vector<Data::RoadSector>& roadSectors) {
    if (!handTile) return;
    Engine::Transform& t = handTile->GetTransform();
    const glm::vec3 s = t.GetLocalScale();
    // The y scale is set afresh, so repeated loads do not compound it: sectors of 20 and 30 at
    // multiplier 10 give 500.
    t.SetLocalScale({s.x, RoadLength(roadSectors) * handTileMultiplier, s.z});
}

}  // namespace Ostrel::Road
