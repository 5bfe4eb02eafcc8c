/*
 * Clears the objects of the last fill and places new ones along the main path, sector by sector.
 * Two running values carry the state: the sector's start along the whole road, and the distance
 * already used inside the sector, which hair rows and obstacle rows advance in turn. Their sum is
 * the path distance at which a template copy is posed. Random draws decide row lengths, gaps and
 * obstacle kinds, so changing the order or number of draws changes the layout that follows from
 * the same random state. The path must already be built when a fill starts.
 */
#include "game/road/PathObjectsCreator.hpp"

#include <algorithm>

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/paths/PathCreator.hpp"
#include "game/foundation/DataManager.hpp"

namespace Ostrel::Road {

namespace {

// A kind whose rows can only be drawn empty would keep the sector's loop going for ever; such data is
// refused when levels are loaded, so this only guards sectors made in code.
int UsableCount(int count, int minInRow, int maxInRow, const char* kind) {
    // A zero count marks the kind as used up from the start, so the other kinds in the sector are
    // still placed.
    if (count > 0 && Data::RoadSector::LongestRow(minInRow, maxInRow) < 1) {
        Engine::Log::Error(
            "ROAD: rows of [{}, {}) give no {} at all; the sector's {} {} are left out",
            minInRow, maxInRow, kind, count, kind);
        return 0;
    }
    return count;
}

}  // namespace

// _startPositionOffset is left at 0 here and gets its value in the copy's own Awake.
PathObjectsCreator::PathObjectsCreator(const PathObjectsCreator& other)
    : Component(other), pathCreator(other.pathCreator), creationOffset(other.creationOffset) {}

void PathObjectsCreator::DescribeFields(Engine::FieldVisitor& f) {
    f("pathCreator", pathCreator);
    f("creationOffset", creationOffset,
      Engine::Range(-Data::RoadSector::MaxLength, Data::RoadSector::MaxLength));
}

// Fills read this copy of the offset, so a creationOffset changed after waking does not affect
// them.
void PathObjectsCreator::Awake() {
    _startPositionOffset = creationOffset;
}

void PathObjectsCreator::CreateObjectsInPath(const std::vector<Data::RoadSector>& roadSectors) {
    DestroyAllObjects();
    CreateObjects(roadSectors);
}

void PathObjectsCreator::DestroyAllObjects() {
    Engine::Runtime& runtime = GetRuntime();
    // The list holds references, not ownership: one whose object is already gone gives null and is
    // passed over.
    for (const Engine::Ref<Engine::GameObject>& placed : _allActiveObjects)
        if (Engine::GameObject* object = placed.Get())
            runtime.Destroy(*object);
    _allActiveObjects = {};
}

// CreateObjectsInPath has cleared the old objects by now, so either early return below leaves the
// road empty rather than keeping the last level's objects.
void PathObjectsCreator::CreateObjects(const std::vector<Data::RoadSector>& roadSectors) {
    if (!pathCreator) {
        Engine::Log::Error("ROAD: \"{}\" has no pathCreator; set it to the main path object",
                           GetName());
        return;
    }
    if (!Data::DataManager::Instance()) {
        Engine::Log::Error("ROAD: the scene has no DataManager; the road stays empty");
        return;
    }
    // Sectors are laid end to end: lengths of 20, 30 and 25 start at 0, 20 and 50.
    _globalSectorPosition = 0.0f;
    for (std::size_t i = 0; i < roadSectors.size(); ++i) {
        const Data::RoadSector& sector = roadSectors[i];
        if (i > 0)
            _globalSectorPosition += roadSectors[i - 1].SectorLenght;
        if (sector.StartPositionOffset) {
            // The shift is taken back after the fill, otherwise it would carry over into the start
            // of each later sector. With an offset of 5, a flagged sector of length 50 starting at
            // 20 is filled from 25 and stays below 70, because IsOutOfSectorRange takes the same 5
            // off the usable length.
            _globalSectorPosition += _startPositionOffset;
            CreateObjectInSector(sector, false);
            _globalSectorPosition -= _startPositionOffset;
        } else {
            CreateObjectInSector(sector, false);
        }
    }
}

void PathObjectsCreator::CreateObjectInSector(const Data::RoadSector& roadSector, bool /*isStartOffset*/) {
    Data::DataManager* data = Data::DataManager::Instance();
    if (!data)
        return;
    Engine::GameObject* hairPrefab = data->GetHairPrefab();
    Engine::Random& random = GetRuntime().GetRandom();
    // Reset once per sector and not per row: both row methods advance it, so a row continues where
    // the previous one stopped.
    _localObjectPosition = 0.0f;
    int hairs = UsableCount(roadSector.HairsCount, roadSector.HairMinInRow, roadSector.HairMaxInRow, "hairs");
    int acne = UsableCount(roadSector.AcneCount, roadSector.AcneMinInRow, roadSector.AcneMaxInRow, "acne");
    int tori = UsableCount(roadSector.TorusCount, roadSector.TorusMinInRow, roadSector.TorusMaxInRow, "tori");

    while (hairs > 0 || acne > 0 || tori > 0) {
        // All three lengths are drawn on every pass, used or not, so the draws that follow stay in step.
        int h = random.Range(roadSector.HairMinInRow, roadSector.HairMaxInRow);
        int a = random.Range(roadSector.AcneMinInRow, roadSector.AcneMaxInRow);
        int t = random.Range(roadSector.TorusMinInRow, roadSector.TorusMaxInRow);

        if (hairs > 0) {
            // The last row is cut to what is left: with 5 hairs and draws of 3 and 3, the rows are
            // 3 and 2. A draw of 0 places nothing and leaves the count for a later pass.
            h = std::min(h, hairs);
            // Running out of room drops the remaining counts of the other kinds too, since
            // positions only make sense going forward from here.
            if (!TryCreateObjectInRaw(h, roadSector, hairPrefab))
                return;
            hairs -= h;
        }

        // The extra draw is made only while both obstacle kinds remain; 0 picks acne and 1 tori.
        // With one kind left, that kind is taken. With neither left, while hairs go on, the else
        // branch runs with t cut to at most 0 and places nothing.
        const bool acneRow = acne > 0 && tori > 0 ? random.Range(0, 2) == 0 : acne > 0;
        if (acneRow) {
            a = std::min(a, acne);
            if (!TryCreateObstacleInRaw(a, roadSector, Data::ObstacleType::Acne))
                return;
            acne -= a;
            if (hairs <= 0 && acne <= 0 && tori <= 0)
                return;
        } else {
            t = std::min(t, tori);
            if (!TryCreateObstacleInRaw(t, roadSector, Data::ObstacleType::TorusBlue))
                return;
            tori -= t;
        }
    }
}

bool PathObjectsCreator::TryCreateObjectInRaw(int rawLength, const Data::RoadSector& roadSector,
                                              Engine::GameObject* prefab) {
    Engine::Random& random = GetRuntime().GetRandom();
    for (int i = 0; i < rawLength; ++i) {
        // The gap comes before the object, so even the first one stands a gap away from the
        // sector's start: gaps of 2, 3 and 2 give positions 2, 5 and 7.
        _localObjectPosition += random.Range(roadSector.minPosition, roadSector.maxPosition);
        if (IsOutOfSectorRange(_localObjectPosition, roadSector.SectorLenght))
            return false;
        CreateGameObject(_globalSectorPosition + _localObjectPosition, prefab);
    }
    return true;
}

// Any type but Acne leads to GetRandomTorus, so TorusBlue serves here only to choose that branch.
// The template is drawn anew for each object, not once for the row.
bool PathObjectsCreator::TryCreateObstacleInRaw(int rawLength, const Data::RoadSector& roadSector,
                                                Data::ObstacleType type) {
    Data::DataManager* data = Data::DataManager::Instance();
    if (!data)
        return false;
    Engine::Random& random = GetRuntime().GetRandom();
    for (int i = 0; i < rawLength; ++i) {
        _localObjectPosition += random.Range(roadSector.minPosition, roadSector.maxPosition);
        if (IsOutOfSectorRange(_localObjectPosition, roadSector.SectorLenght))
            return false;
        // The kind is drawn only for a position in range, after its gap.
        Engine::GameObject* prefab =
            type == Data::ObstacleType::Acne ? data->GetRandomAcne() : data->GetRandomTorus();
        CreateGameObject(_globalSectorPosition + _localObjectPosition, prefab);
    }
    return true;
}

bool PathObjectsCreator::IsOutOfSectorRange(float localObjectPosition, float sectorLenght) const {
    // The limit itself is outside: with length 50 and offset 5, 44.9 is accepted and 45 ends the
    // sector.
    return _startPositionOffset + localObjectPosition >= sectorLenght;
}

Engine::GameObject* PathObjectsCreator::CreateGameObject(float coordinate, Engine::GameObject* prefab) {
    // A kind without a template leaves its place empty; its draws have been made all the same.
    if (!prefab)
        return nullptr;
    Engine::GameObject& newObject = GetRuntime().Instantiate(*prefab, &GetTransform());
    SetPositionAtCoordinate(newObject, coordinate);
    _allActiveObjects.emplace_back(&newObject);
    Engine::Transform& t = newObject.GetTransform();
    // Runs after the posing because it reads the z found there. World x and y go to 0, which keeps
    // the object on the centre line, while the rotation from the path stays.
    t.SetPosition(glm::vec3(0.0f, 0.0f, t.GetPosition().z));
    return &newObject;
}

void PathObjectsCreator::SetPositionAtCoordinate(Engine::GameObject& newObject, float coordinate) {
    // pathCreator is used without a test because CreateObjects returns early when it is unset.
    const Engine::PathPose pose = pathCreator->GetPoseAtDistance(coordinate, Engine::EndOfPath::Wrap);
    Engine::Transform& t = newObject.GetTransform();
    t.SetLocalPosition(pose.position);
    t.SetLocalRotation(pose.rotation);
}

}  // namespace Ostrel::Road
