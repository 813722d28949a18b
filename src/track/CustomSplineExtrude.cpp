#include "track/CustomSplineExtrude.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/curve/TubeExtrude.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"

void CustomSplineExtrude::SetRebuildFrequency(int value) {
    m_RebuildFrequency = std::max(value, 1);
}

void CustomSplineExtrude::SetSides(int value) {
    m_Sides = std::max(value, 3);
}

void CustomSplineExtrude::SetSegmentsPerUnit(float value) {
    m_SegmentsPerUnit = std::max(value, 0.0001f);
}

void CustomSplineExtrude::SetRadius(float value) {
    m_Radius = std::max(value, 0.00001f);
}

void CustomSplineExtrude::SetRange(glm::vec2 value) {
    const glm::vec2 range(std::min(value.x, value.y), std::max(value.x, value.y));
    // The tube shows its range only once rebuilt: a tween that grows a link changes nothing
    // else, so the change itself asks for the rebuild, served once on the next frame.
    if (range != m_Range) rangeChanged_ = true;
    m_Range = range;
}

engine::Spline* CustomSplineExtrude::Spline() const {
    engine::SplineContainer* holder = m_Container.Get();
    if (holder == nullptr || holder->splines.empty()) return nullptr;
    return &holder->splines.front();
}

std::vector<engine::Spline>* CustomSplineExtrude::Splines() const {
    engine::SplineContainer* holder = m_Container.Get();
    return holder == nullptr ? nullptr : &holder->splines;
}

std::shared_ptr<engine::Mesh> CustomSplineExtrude::CreateMeshAsset() const {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = GetObject().name;
    return mesh;
}

void CustomSplineExtrude::Awake() {
    if (GetComponent<engine::MeshFilter>() == nullptr) {
        GetObject().AddComponent<engine::MeshFilter>();
    }
    if (GetComponent<engine::MeshRenderer>() == nullptr) {
        GetObject().AddComponent<engine::MeshRenderer>();
    }
}

void CustomSplineExtrude::OnEnable() {
    changedListener_ = engine::SplineContainer::AddChangedListener(
        [this](engine::SplineContainer& changed) { OnSplineChanged(changed); });
}

void CustomSplineExtrude::OnDisable() {
    engine::SplineContainer::RemoveChangedListener(changedListener_);
    changedListener_ = 0;
}

void CustomSplineExtrude::OnSplineChanged(engine::SplineContainer& changed) {
    if (m_RebuildOnSplineChange && m_Container.Get() == &changed) m_RebuildRequested = true;
}

void CustomSplineExtrude::Update() {
    if (rangeChanged_ ||
        (m_RebuildRequested &&
         engine::Time::GameTime() + engine::Clock::kWaitTolerance >= m_NextScheduledRebuild)) {
        Rebuild();
    }
}

void CustomSplineExtrude::Rebuild() {
    // Whatever asked for a rebuild is served by this one; left set, a single reported change
    // would rebuild the tube at the full rate for as long as it lives.
    m_RebuildRequested = false;
    rangeChanged_ = false;

    engine::SplineContainer* holder = m_Container.Get();
    if (holder == nullptr || holder->splines.empty()) {
        engine::Log::Error("CustomSplineExtrude on \"{0}\" has no valid spline container",
                           GetObject().name);
        return;
    }
    auto* filter = GetComponent<engine::MeshFilter>();
    m_Mesh = filter != nullptr ? filter->mesh : nullptr;
    if (m_Mesh == nullptr) {
        engine::Log::Error("CustomSplineExtrude on \"{0}\" has no writable mesh assigned",
                           GetObject().name);
        return;
    }

    engine::TubeSettings settings;
    settings.radius = m_Radius;
    settings.sides = m_Sides;
    settings.segmentsPerUnit = m_SegmentsPerUnit;
    settings.capped = m_Capped;
    settings.range = m_Range;
    settings.tolerance = kOutlineTolerance;
    // Every tube is drawn, and where GL is software it is drawn without multisampling.
    settings.fringe = true;
    engine::ExtrudeTube(*m_Mesh, holder->splines, settings);

    m_NextScheduledRebuild = static_cast<float>(
        engine::Time::GameTime() + 1.0 / static_cast<double>(std::max(m_RebuildFrequency, 1)));

    if (m_UpdateColliders) RefitColliders();
}

void CustomSplineExtrude::RefitColliders() {
    // TODO: the engine has no 3D colliders yet. When it has, give a mesh collider m_Mesh, set a
    // box collider's centre to m_Mesh->bounds.Center() and its size to bounds.Size(), and a
    // sphere collider's centre likewise with the largest half-extent as its radius. Objects
    // without such colliders need nothing, which today is every object.
}
